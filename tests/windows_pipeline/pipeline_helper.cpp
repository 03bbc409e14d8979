// Windows-side helper of the pipeline test, run under Wine:
//
//   pipeline_helper run-with NAME=VALUE... -- PROGRAM ARGUMENTS...
//     Starts PROGRAM with those variables set, sharing this process's standard
//     handles, and exits with its exit code. Wine sets some variables itself
//     (ProgramFiles(x86), LOCALAPPDATA) over the Unix ones it was started
//     with; a child of a Windows process inherits them as set here.
//
//   pipeline_helper hold-open PATH SECONDS SIGNAL_FILE
//     Opens the file or folder PATH sharing reading and writing but not
//     deleting (as a virus scanner does), so that nothing can move or remove
//     it, creates SIGNAL_FILE, holds PATH open for SECONDS, then removes
//     SIGNAL_FILE and closes PATH.
#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/process.hpp"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using dm::port::toUtf8;

int usage() {
    std::cerr << "usage: pipeline_helper run-with NAME=VALUE... -- PROGRAM ARGUMENTS...\n"
                 "       pipeline_helper hold-open PATH SECONDS SIGNAL_FILE\n";
    return 2;
}

int runWith(const std::vector<std::wstring>& arguments) {
    std::size_t next = 0;
    for (; next < arguments.size() && arguments[next] != L"--"; ++next) {
        const std::size_t equals = arguments[next].find(L'=', 1);
        if (equals == std::wstring::npos) return usage();
        const std::wstring name = arguments[next].substr(0, equals);
        ::SetEnvironmentVariableW(name.c_str(), arguments[next].substr(equals + 1).c_str());
    }
    if (next + 1 >= arguments.size()) return usage();
    const std::vector<std::wstring> command(arguments.begin() + static_cast<std::ptrdiff_t>(next) + 1, arguments.end());
    std::wstring commandLine = dm::builder::composeCommandLine(command);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        std::cerr << "pipeline_helper: cannot start " << toUtf8(commandLine) << " (error " << ::GetLastError() << ")\n";
        return 125;
    }
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

int holdOpen(const std::vector<std::wstring>& arguments) {
    if (arguments.size() != 3) return usage();
    const HANDLE held = ::CreateFileW(arguments[0].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (held == INVALID_HANDLE_VALUE) {
        std::cerr << "pipeline_helper: cannot open " << toUtf8(arguments[0]) << " (error " << ::GetLastError()
                  << ")\n";
        return 1;
    }
    std::ofstream(std::filesystem::path(arguments[2])) << "held\n";
    ::Sleep(static_cast<DWORD>(std::stoul(arguments[1]) * 1000));
    // Gone before the path is free: whoever sees PATH moved sees this gone.
    ::DeleteFileW(arguments[2].c_str());
    ::CloseHandle(held);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    const std::wstring mode = argv[1];
    const std::vector<std::wstring> rest(argv + 2, argv + argc);
    if (mode == L"run-with") return runWith(rest);
    if (mode == L"hold-open") return holdOpen(rest);
    return usage();
}

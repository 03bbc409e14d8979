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
//
//   pipeline_helper stop-game HOW -- GAME ARGUMENTS...
//     Starts the game, waits for its window, asks it to end in one way HOW
//     (close: WM_CLOSE to the window; end-session: WM_QUERYENDSESSION and
//     WM_ENDSESSION, as at log-off; ctrl-c or ctrl-break: that console event,
//     the game sharing this helper's console) and waits up to 5 s for it to
//     end. Prints "ended in N ms with exit code 0xXXXXXXXX" and exits 0, or
//     says that it did not end, ends it and exits 1; exits 77 when the
//     system refuses to send the request.
#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/process.hpp"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using dm::port::toUtf8;

int usage() {
    std::cerr << "usage: pipeline_helper run-with NAME=VALUE... -- PROGRAM ARGUMENTS...\n"
                 "       pipeline_helper hold-open PATH SECONDS SIGNAL_FILE\n"
                 "       pipeline_helper stop-game close|end-session|ctrl-c|ctrl-break -- GAME ARGUMENTS...\n";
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

struct GameWindow {
    DWORD process;
    HWND window = nullptr;
};

BOOL CALLBACK findGameWindow(HWND window, LPARAM found) {
    auto* game = reinterpret_cast<GameWindow*>(found);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    if (owner != game->process || std::wstring(name) != L"DuskmereGameWindow") return TRUE;
    game->window = window;
    return FALSE;
}

/// Asks the game to end; false for an unknown HOW.
bool askToEnd(const std::wstring& how, HWND window) {
    if (how == L"close") return ::PostMessageW(window, WM_CLOSE, 0, 0) != 0;
    if (how == L"end-session") {
        DWORD_PTR answer = 0;
        ::SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
        ::SendMessageTimeoutW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF, SMTO_NORMAL, 5000, &answer);
        return true;
    }
    // The game is in this console's process group: the event reaches both,
    // and this helper lets it pass by.
    ::SetConsoleCtrlHandler(nullptr, TRUE);
    if (how == L"ctrl-c") return ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) != 0;
    if (how == L"ctrl-break") return ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, 0) != 0;
    return false;
}

int stopGame(const std::vector<std::wstring>& arguments) {
    if (arguments.size() < 3 || arguments[1] != L"--") return usage();
    const std::vector<std::wstring> command(arguments.begin() + 2, arguments.end());
    std::wstring commandLine = dm::builder::composeCommandLine(command);
    // No standard handles: the game, a window program, then writes to this
    // helper's console, as one started from a command prompt does, and
    // receives its console events.
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          &process)) {
        std::cerr << "pipeline_helper: cannot start " << toUtf8(commandLine) << " (error " << ::GetLastError() << ")\n";
        return 125;
    }
    ::CloseHandle(process.hThread);
    GameWindow game{process.dwProcessId};
    for (int tries = 0; game.window == nullptr && tries < 600; ++tries) {
        if (::WaitForSingleObject(process.hProcess, 100) == WAIT_OBJECT_0) break;
        ::EnumWindows(&findGameWindow, reinterpret_cast<LPARAM>(&game));
    }
    if (game.window == nullptr) {
        std::cerr << "pipeline_helper: the game showed no window\n";
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }
    ::Sleep(500); // frames shown, the game in its stride
    const auto asked = std::chrono::steady_clock::now();
    if (!askToEnd(arguments[0], game.window)) {
        // Wine sends no console event from a console it made without a terminal.
        std::printf("the system refused the request (error %lu)\n", static_cast<unsigned long>(::GetLastError()));
        ::TerminateProcess(process.hProcess, 1);
        return 77;
    }
    const bool ended = ::WaitForSingleObject(process.hProcess, 5000) == WAIT_OBJECT_0;
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
    if (!ended) {
        std::printf("still running 5 s after being asked to end\n");
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    std::printf("ended in %lld ms with exit code 0x%08lX\n", static_cast<long long>(took.count()),
                static_cast<unsigned long>(code));
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) return usage();
    const std::wstring mode = argv[1];
    const std::vector<std::wstring> rest(argv + 2, argv + argc);
    if (mode == L"run-with") return runWith(rest);
    if (mode == L"hold-open") return holdOpen(rest);
    if (mode == L"stop-game") return stopGame(rest);
    return usage();
}

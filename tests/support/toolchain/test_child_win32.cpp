/*
 * Windows half of the child program: output through WriteFile, which leaves line ends alone, the
 * environment as UTF-8, and sleepers that are new runs of this executable with one sleep action.
 * Whether a sleeper keeps our output open depends on the handles it is given at its start.
 */
#include "tests/support/toolchain/test_child.hpp"

#include "builder/port/text_encoding.hpp"

#include <cstdlib>
#include <cwchar>
#include <string>
#include <windows.h>

namespace dm::testing {
namespace {

void writeAll(DWORD which, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        if (!::WriteFile(::GetStdHandle(which), bytes.data() + done, static_cast<DWORD>(bytes.size() - done), &wrote,
                         nullptr) ||
            wrote == 0) {
            std::exit(98);
        }
        done += wrote;
    }
}

} // namespace

void writeOut(const std::string& bytes) { writeAll(STD_OUTPUT_HANDLE, bytes); }
void writeErr(const std::string& bytes) { writeAll(STD_ERROR_HANDLE, bytes); }

void printEnvironment() {
    wchar_t* strings = ::GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one; the extra 1 steps over
    // each terminator.
    for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        writeOut(dm::port::toUtf8(entry) + "\n");
    }
    ::FreeEnvironmentStringsW(strings);
}

namespace {

unsigned long startSleeper(int milliseconds, bool detached) {
    wchar_t self[MAX_PATH];
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    // The quotes keep a program path with spaces in one piece as the first argument.
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" sleep:" + std::to_wstring(milliseconds);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!detached) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION started{};
    // Inheritance is needed for the standard handles above to be valid in the child. The command
    // line is passed as a writable buffer because CreateProcessW may modify it.
    if (!::CreateProcessW(self, commandLine.data(), nullptr, nullptr, detached ? FALSE : TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        std::exit(97);
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    // Closing the handles above does not end the sleeper; it runs on under this id.
    return started.dwProcessId;
}

} // namespace

unsigned long startSleeper(const char*, int milliseconds) { return startSleeper(milliseconds, false); }

unsigned long startDetachedSleeper(const char*, int milliseconds) { return startSleeper(milliseconds, true); }

} // namespace dm::testing

/*
 * Windows versions of the test helpers, which wait on process handles and convert UTF-8 names and
 * values for the wide-character API.
 */
#include "tests/support/toolchain/test_support.hpp"

#include "builder/port/exe_folder.hpp"
#include "builder/port/text_encoding.hpp"

#include <windows.h>

namespace dm::testing {

std::filesystem::path helperProgram(const std::string& name) {
    return dm::builder::exeFolder() / (name + ".exe");
}

bool processEnded(unsigned long pid) {
    HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    // An id that cannot be opened counts as ended.
    if (process == nullptr) return true;
    // The wait returns as soon as the process ends, after 2000 ms at the latest.
    const bool ended = ::WaitForSingleObject(process, 2000) == WAIT_OBJECT_0;
    ::CloseHandle(process);
    return ended;
}

bool systemVariable(const std::string& name) {
    // Searching back from position 0 matches only a prefix: WINEPREFIX passes, MYWINE does not.
    return name.rfind("WINE", 0) == 0 || name == "SystemDrive" || name == "SystemRoot";
}

void setVariable(const std::string& name, const char* value) {
    const std::wstring wideName = dm::port::fromUtf8(name);
    if (value != nullptr) {
        ::SetEnvironmentVariableW(wideName.c_str(), dm::port::fromUtf8(value).c_str());
    } else {
        ::SetEnvironmentVariableW(wideName.c_str(), nullptr);
    }
}

} // namespace dm::testing

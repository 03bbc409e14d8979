#include "builder/port/exe_folder.hpp"

#include <windows.h>

namespace dm::builder {

std::filesystem::path exeFolder() {
    // Program paths longer than this are not supported; a cut-off name
    // (the call then fills the whole buffer) counts as unknown.
    wchar_t buffer[1040];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, 1040);
    if (length == 0 || length >= 1040) return {};
    return std::filesystem::path(std::wstring(buffer, length)).parent_path();
}

} // namespace dm::builder

/*
 * Asks SearchPathW for the file and turns its answer into a path.
 */
#include "builder/port/program_search.hpp"

#include <windows.h>

namespace dm::builder {

std::filesystem::path searchProgram(const std::filesystem::path& fileName) {
    wchar_t found[520];
    const DWORD length = ::SearchPathW(nullptr, fileName.c_str(), nullptr, 520, found, nullptr);
    // When the buffer is too small the result is the size needed, so 520 or more means no usable
    // path.
    if (length == 0 || length >= 520) return {};
    return std::filesystem::path(std::wstring(found, length));
}

} // namespace dm::builder

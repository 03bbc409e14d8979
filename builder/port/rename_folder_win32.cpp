/*
 * Renames through MoveFileExW and hands back the last Windows error on failure.
 */
#include "builder/port/rename_folder.hpp"

#include <windows.h>

namespace dm::port {

std::error_code renameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    // With no flags set, an existing target is refused rather than replaced.
    if (::MoveFileExW(from.c_str(), to.c_str(), 0)) return {};
    return {static_cast<int>(::GetLastError()), std::system_category()};
}

} // namespace dm::port

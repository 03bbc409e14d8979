/*
 * Renames through the standard library's non-throwing overload, so a failure comes back as a code.
 */
#include "builder/port/rename_folder.hpp"

namespace dm::port {

std::error_code renameFolder(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

} // namespace dm::port

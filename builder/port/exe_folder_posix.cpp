/*
 * Finds the program's folder by reading the /proc/self/exe link; a failed read gives an empty
 * path.
 */
#include "builder/port/exe_folder.hpp"

#include <system_error>

namespace dm::builder {

std::filesystem::path exeFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    return self.parent_path();
}

} // namespace dm::builder

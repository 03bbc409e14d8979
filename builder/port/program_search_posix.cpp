/*
 * Walks the folders of PATH from left to right and returns the first regular file there that this
 * process may execute, made absolute.
 */
#include "builder/port/program_search.hpp"

#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace dm::builder {
namespace {

bool isExecutableFile(const std::filesystem::path& file) {
    struct stat info {};
    // Folders can pass the X_OK check too, so the file type is tested as well; stat follows
    // symbolic links to their target.
    return ::access(file.c_str(), X_OK) == 0 && ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::filesystem::path searchProgram(const std::filesystem::path& fileName) {
    const char* path = std::getenv("PATH");
    // A name that already carries a folder is not searched for, and an unset PATH finds nothing.
    if (path == nullptr || fileName.empty() || fileName.has_parent_path()) return {};
    std::string_view rest(path);
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty PATH element means the current folder.
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : std::string(folder)) / fileName;
        if (isExecutableFile(candidate)) {
            std::error_code error;
            const auto absolute = std::filesystem::absolute(candidate, error);
            return error ? candidate : absolute;
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace dm::builder

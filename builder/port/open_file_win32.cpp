/*
 * Opens the file through the wide form of fopen, widening the mode to match.
 */
#include "builder/port/open_file.hpp"

#include <cstring>
#include <string>

namespace dm::port {

std::FILE* openFile(const std::filesystem::path& file, const char* mode) {
    const std::wstring wideMode(mode, mode + std::strlen(mode));
    return ::_wfopen(file.c_str(), wideMode.c_str());
}

} // namespace dm::port

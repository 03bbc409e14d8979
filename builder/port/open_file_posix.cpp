/*
 * Opens the file with the path's native narrow text unchanged.
 */
#include "builder/port/open_file.hpp"

namespace dm::port {

std::FILE* openFile(const std::filesystem::path& file, const char* mode) { return std::fopen(file.c_str(), mode); }

} // namespace dm::port

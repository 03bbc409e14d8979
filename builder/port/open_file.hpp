#pragma once

#include <cstdio>
#include <filesystem>

namespace dm::port {

/// std::fopen with the path taken whole on every platform (as wide text on
/// Windows, where the narrow form loses what the code page cannot hold).
/// `mode` is fopen's: "rb", "wb" or "w". Null with errno set when it fails.
std::FILE* openFile(const std::filesystem::path& file, const char* mode);

} // namespace dm::port

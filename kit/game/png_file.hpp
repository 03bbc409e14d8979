#pragma once
// Pictures written as PNG files for --screenshot: 8-bit RGB, stored without
// compression (deflate's stored blocks), which every viewer reads and which
// needs no library.
#include <cstdint>
#include <string>
#include <vector>

namespace dm::game {

/// The PNG file's bytes for width x height pixels of 0x00RRGGBB.
std::vector<std::uint8_t> encodePng(const std::uint32_t* pixels, unsigned width, unsigned height);

/// Writes it to `file` (UTF-8, as the command line gave it) whole or not at
/// all. Throws GameFault naming the file when it cannot.
void writePng(const std::string& file, const std::uint32_t* pixels, unsigned width, unsigned height);

} // namespace dm::game

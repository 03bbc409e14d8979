#pragma once
#include <cstdint>
#include <vector>

namespace dm::game {

/// The 0x00RRGGBB colour a Vulkan device makes of one RGB565 pixel: each
/// channel read as a fraction (value / 31, or / 63 for green) and written back
/// with 8 bits, rounded to nearest: round(value * 255 / 31). Drivers that
/// expand by repeating the top bits ((r5 << 3) | (r5 >> 2)) land at most one
/// step away, which frameShows allows.
std::uint32_t expandRgb565(std::uint16_t pixel);

/// True when `shown` (as Display::readBack returns it) holds the width x height
/// RGB565 frame `pixels`: every pixel there, each channel within one step of
/// expandRgb565.
bool frameShows(const std::vector<std::uint32_t>& shown, const std::uint16_t* pixels, int width, int height);

} // namespace dm::game

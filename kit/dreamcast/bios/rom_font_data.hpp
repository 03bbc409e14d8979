#pragma once
// The glyphs drawn by tools/make-rom-font.py (rom_font_data.cpp).
#include "dreamcast/bios/rom_font_run.hpp"

#include <span>
#include <string_view>

namespace dm::dreamcast::rom_font_data {

std::span<const RomFontRun> runs();
/// The runs' bitmaps back to back, in base64.
std::string_view bitsBase64();

} // namespace dm::dreamcast::rom_font_data

#pragma once
// The boot ROM's font. Console programs ask the ROMFONT service for its
// address and then read glyph bitmaps straight from the ROM, computing each
// glyph's place themselves, so the machine's font must sit in the console's
// layout down to the byte. Its glyphs are our own, drawn from a free font
// (kit/third_party/rom-font) by tools/make-rom-font.py.
//
// Every glyph is a 1-bit bitmap, rows from the top, each row's leftmost
// pixel in the most significant bit and rows packed back to back with no
// padding: two 12-pixel rows share three bytes. The areas, in order:
//  - narrow glyphs, 12x24: slot 0 an overline, 1-94 ASCII 33-126, 95 the
//    yen sign, 96-191 ISO-8859-1 160-255, 192-255 the JIS X 0201 kana
//    0xA0-0xDF (slot 32 + code), 256-287 blank;
//  - wide glyphs, 24x24, in JIS X 0208 order: rows 1-7 (symbols, digits
//    and Latin letters, kana, Greek, Cyrillic), then rows 16-84 (the
//    kanji), 94 cells a row, the last row only as far as its sixth cell;
//  - 22 wide console symbols (copyright, registered, trade mark, eight
//    arrows, the pad's buttons and triggers, Start, the memory card);
//  - 129 memory-card icons, 32x32, stored upside down and mirrored (the
//    bitmap's last pixel first).
#include "dreamcast/bios/rom_font_run.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dm::dreamcast {

inline constexpr std::size_t kRomFontNarrowBytes = 12 * 24 / 8;
inline constexpr std::size_t kRomFontWideBytes = 24 * 24 / 8;
inline constexpr std::size_t kRomFontIconBytes = 32 * 32 / 8;

inline constexpr std::size_t kRomFontNarrowCount = 288;
/// JIS X 0208 rows 1-7 and 16-83 in full, and row 84's six characters.
inline constexpr std::size_t kRomFontJisCount = (7 + 68) * 94 + 6;
inline constexpr std::size_t kRomFontSymbolCount = 22;
inline constexpr std::size_t kRomFontIconCount = 129;

inline constexpr std::size_t kRomFontNarrowOffset = 0;
inline constexpr std::size_t kRomFontWideOffset = kRomFontNarrowCount * kRomFontNarrowBytes;
inline constexpr std::size_t kRomFontSymbolOffset = kRomFontWideOffset + kRomFontJisCount * kRomFontWideBytes;
inline constexpr std::size_t kRomFontIconOffset = kRomFontSymbolOffset + kRomFontSymbolCount * kRomFontWideBytes;
inline constexpr std::size_t kRomFontSize = kRomFontIconOffset + kRomFontIconCount * kRomFontIconBytes;

/// The whole font in the console's layout, kRomFontSize bytes, from the
/// glyphs compiled into the kit.
std::vector<std::uint8_t> buildRomFont();

/// Lays out glyphs given as runs of consecutive slots, whose bitmaps follow
/// one another in `bitsBase64`; slots no run names stay blank. Throws when
/// a run leaves its area or the bits do not match the runs.
std::vector<std::uint8_t> layOutRomFont(std::span<const RomFontRun> runs, std::string_view bitsBase64);

} // namespace dm::dreamcast

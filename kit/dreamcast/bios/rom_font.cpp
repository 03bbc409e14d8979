/*
 * Builds the font image by decoding one base64 stream and dealing its bytes out, run by run, into
 * a zeroed buffer. Each run's area gives the offset and glyph size that turn its first slot and
 * count into a byte range, while the stream itself is read strictly in order. A mismatch between
 * runs and stream throws, so no partly filled font is returned.
 */
#include "dreamcast/bios/rom_font.hpp"

#include "dreamcast/bios/rom_font_data.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace dm::dreamcast {

namespace {

/// Where an area starts, its glyph size and how many slots it has.
struct AreaShape {
    std::size_t offset;
    std::size_t glyphBytes;
    std::size_t slots;
};

AreaShape shapeOf(RomFontArea area) {
    switch (area) {
    case RomFontArea::Narrow: return {kRomFontNarrowOffset, kRomFontNarrowBytes, kRomFontNarrowCount};
    case RomFontArea::Wide:
        // The console symbols directly follow the JIS glyphs at the same size, so they count as
        // wide slots from 7056 on.
        return {kRomFontWideOffset, kRomFontWideBytes, kRomFontJisCount + kRomFontSymbolCount};
    case RomFontArea::Icon: return {kRomFontIconOffset, kRomFontIconBytes, kRomFontIconCount};
    }
    throw std::runtime_error("rom font: unknown area " + std::to_string(static_cast<int>(area)));
}

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    throw std::runtime_error(std::string("rom font: '") + c + "' is not a base64 character");
}

std::vector<std::uint8_t> decodeBase64(std::string_view text) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t pending = 0;
    int pendingBits = 0;
    for (const char c : text) {
        // Old bits shift out of the top unharmed, as only the low pendingBits still matter. Four
        // characters leave 4, 2 and then 0 bits over after their three bytes; a remainder at the
        // end of the text is dropped.
        pending = (pending << 6) | static_cast<std::uint32_t>(base64Value(c));
        pendingBits += 6;
        if (pendingBits >= 8) {
            pendingBits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(pending >> pendingBits));
        }
    }
    return bytes;
}

} // namespace

std::vector<std::uint8_t> layOutRomFont(std::span<const RomFontRun> runs, std::string_view bitsBase64) {
    const std::vector<std::uint8_t> bits = decodeBase64(bitsBase64);
    std::vector<std::uint8_t> font(kRomFontSize, 0);
    std::size_t read = 0;
    for (const RomFontRun& run : runs) {
        const AreaShape shape = shapeOf(run.area);
        // A run may end exactly at the area's end: narrow slot 287 with a count of 1 passes, a
        // count of 2 throws.
        if (std::size_t{run.first} + run.count > shape.slots) {
            throw std::runtime_error("rom font: a run of " + std::to_string(run.count) + " glyphs from slot " +
                                     std::to_string(run.first) + " leaves its area");
        }
        const std::size_t length = run.count * shape.glyphBytes;
        // read never passes bits.size(), so this subtraction cannot wrap.
        if (bits.size() - read < length) throw std::runtime_error("rom font: the bits end before the runs do");
        std::copy_n(bits.begin() + static_cast<std::ptrdiff_t>(read), length,
                    font.begin() + static_cast<std::ptrdiff_t>(shape.offset + run.first * shape.glyphBytes));
        read += length;
    }
    if (read != bits.size()) {
        throw std::runtime_error("rom font: " + std::to_string(bits.size() - read) + " bytes of bits follow the runs");
    }
    return font;
}

std::vector<std::uint8_t> buildRomFont() {
    return layOutRomFont(rom_font_data::runs(), rom_font_data::bitsBase64());
}

} // namespace dm::dreamcast

/*
 * Builds the picture a display would show from the framebuffer in video RAM. The registers are
 * first reduced to a geometry (depth, line length, repeats, interlace, whether anything is shown),
 * which sizes the picture. A blanked display is then filled with the border colour; otherwise each
 * line of each field is gathered, decoded to 0x00RRGGBB, widened and copied to its rows. Two
 * interlaced fields are woven into alternate rows of one picture. Nothing is kept between calls
 * except what the caller's Picture holds.
 */
#include "dreamcast/pvr/scanout.hpp"

#include "dreamcast/pvr/vram.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace dm::dreamcast {
namespace scanout_detail {
namespace {

// FB_R_CTRL
constexpr std::uint32_t kEnable = 1u << 0;
constexpr std::uint32_t kLineDouble = 1u << 1;
constexpr unsigned kDepthShift = 2;
constexpr unsigned kConcatShift = 4;
constexpr std::uint32_t kFullVideoClock = 1u << 23;
// SPG_CONTROL
constexpr std::uint32_t kInterlace = 1u << 4;
// VO_CONTROL
constexpr std::uint32_t kBlankVideo = 1u << 3;
constexpr std::uint32_t kPixelDouble = 1u << 8;

// FB_R_SIZE packs three such fields: at bit 0 the words in a line less one, at bit 10 the lines
// less one, at bit 20 the step from a line's last word to the next line's first.
constexpr std::uint32_t field10(std::uint32_t word, unsigned shift) { return (word >> shift) & 0x3FFu; }

// Words are 32 bits wide. Packed 888 rounds down, so 480 words give 640 pixels, while 160 give 213
// and the odd byte is dropped. The decoders rely on this count never needing more than words * 4
// bytes.
unsigned pixelsPerLine(FramebufferDepth depth, unsigned words) {
    switch (depth) {
    case FramebufferDepth::Rgb0555:
    case FramebufferDepth::Rgb565: return words * 2;
    case FramebufferDepth::Rgb888Packed: return words * 4 / 3;
    case FramebufferDepth::Rgb0888: return words;
    }
    return words;
}

/// The chip widens a 5- or 6-bit channel by appending FB_R_CTRL's concat
/// bits (all three below a 5-bit channel, the low two below green's six),
/// not by repeating the channel's top bits: with concat 0, as KOS leaves
/// it, full red reads 0xF8.
struct Widening {
    // 0 to 7, placed in the three bits a 5-bit channel leaves free: with 7, full red is 0xF8 | 7 =
    // 0xFF.
    std::uint32_t low5;
    // 0 to 3, from the same concat field: a concat of 5 gives 5 here for low5 but 1 for green.
    std::uint32_t low6;
};

// The channels are not masked, so each must already fit 8 bits; the top byte stays zero.
std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return (r << 16) | (g << 8) | b; }

// Pixels are put together low byte first, whatever the host's byte order. Bit 15 is ignored, so
// 0x7C00 and 0xFC00 are both full red.
void decode0555(const std::uint8_t* bytes, unsigned count, Widening w, std::uint32_t* out) {
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t p = bytes[2 * i] | (std::uint32_t{bytes[2 * i + 1]} << 8);
        out[i] = rgb((((p >> 10) & 31u) << 3) | w.low5, (((p >> 5) & 31u) << 3) | w.low5, ((p & 31u) << 3) | w.low5);
    }
}

void decode565(const std::uint8_t* bytes, unsigned count, Widening w, std::uint32_t* out) {
    for (unsigned i = 0; i < count; ++i) {
        const std::uint32_t p = bytes[2 * i] | (std::uint32_t{bytes[2 * i + 1]} << 8);
        out[i] = rgb((((p >> 11) & 31u) << 3) | w.low5, (((p >> 5) & 63u) << 2) | w.low6, ((p & 31u) << 3) | w.low5);
    }
}

// Bytes lie in the order blue, green, red. A stride of 3 reads packed pixels; a stride of 4 steps
// over the unused fourth byte.
void decodeBytes(const std::uint8_t* bytes, unsigned count, unsigned stride, std::uint32_t* out) {
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* p = bytes + std::size_t{i} * stride;
        out[i] = rgb(p[2], p[1], p[0]);
    }
}

/// One framebuffer line on its way to the screen: the words gathered from
/// video RAM in the 32-bit path's order, then decoded.
class LineReader {
public:
    // The stride adds the raw size field, not words_, to the step, so a step of 1 means lines that
    // touch: 319 and 1 give 320 words, or 1280 bytes. Members are initialised in the order they
    // are declared, and the two buffers take their sizes from words_ and pixels_, so those must
    // stay declared first. The reader keeps only a pointer to video RAM.
    LineReader(const ScanoutRegisters& registers, const ScanoutGeometry& geometry, std::span<const std::uint8_t> vram)
        : vram_(vram.data()), depth_(geometry.depth), pixels_(geometry.framebufferWidth),
          words_(field10(registers.fbRSize, 0) + 1),
          strideBytes_((field10(registers.fbRSize, 0) + field10(registers.fbRSize, 20)) * 4u),
          widening_{(registers.fbRCtrl >> kConcatShift) & 7u, (registers.fbRCtrl >> kConcatShift) & 3u},
          bytes_(std::size_t{words_} * 4), decoded_(pixels_) {}

    /// Decodes line `line` of the field starting at `fieldStart`.
    const std::uint32_t* read(std::uint32_t fieldStart, unsigned line) {
        const std::uint32_t start = fieldStart + line * strideBytes_;
        for (unsigned i = 0; i < words_; ++i) {
            // The masks wrap an address that runs past the end and drop its low two bits, so a
            // field starting at 0x1002 is read from 0x1000.
            const std::uint32_t offset = (start + i * 4u) & kVramMask & ~3u;
            // The address is converted for every word, because neighbours on the 32-bit path need
            // not be neighbours in this array.
            std::memcpy(&bytes_[std::size_t{i} * 4], vram_ + vram64From32(offset), 4);
        }
        switch (depth_) {
        case FramebufferDepth::Rgb0555: decode0555(bytes_.data(), pixels_, widening_, decoded_.data()); break;
        case FramebufferDepth::Rgb565: decode565(bytes_.data(), pixels_, widening_, decoded_.data()); break;
        case FramebufferDepth::Rgb888Packed: decodeBytes(bytes_.data(), pixels_, 3, decoded_.data()); break;
        case FramebufferDepth::Rgb0888: decodeBytes(bytes_.data(), pixels_, 4, decoded_.data()); break;
        }
        // Points into the reader's own buffer, which the next read() overwrites.
        return decoded_.data();
    }

private:
    const std::uint8_t* vram_;
    FramebufferDepth depth_;
    unsigned pixels_;
    unsigned words_;
    std::uint32_t strideBytes_;
    Widening widening_;
    std::vector<std::uint8_t> bytes_;
    std::vector<std::uint32_t> decoded_;
};

// Any repeat other than 1 is treated as 2, so the row needs room for count * 2 pixels then.
void widen(const std::uint32_t* line, unsigned count, unsigned repeat, std::uint32_t* row) {
    if (repeat == 1) {
        std::copy_n(line, count, row);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        row[2 * i] = line[i];
        row[2 * i + 1] = line[i];
    }
}

ScanoutGeometry geometryOf(const ScanoutRegisters& registers) {
    ScanoutGeometry g;
    g.depth = static_cast<FramebufferDepth>((registers.fbRCtrl >> kDepthShift) & 3u);
    g.framebufferWidth = pixelsPerLine(g.depth, field10(registers.fbRSize, 0) + 1);
    g.fieldLines = field10(registers.fbRSize, 10) + 1;
    g.pixelRepeat = (registers.voControl & kPixelDouble) ? 2 : 1;
    g.interlaced = (registers.spgControl & kInterlace) != 0;
    // A picture that is neither interlaced nor at the full video clock has its lines doubled.
    const bool televisionProgressive = !g.interlaced && (registers.fbRCtrl & kFullVideoClock) == 0;
    // The two doublings multiply: 240 field lines become 480 rows with one of them and 960 with
    // both.
    g.lineRepeat = ((registers.fbRCtrl & kLineDouble) ? 2 : 1) * (televisionProgressive ? 2 : 1);
    g.shown = (registers.fbRCtrl & kEnable) != 0 && (registers.voControl & kBlankVideo) == 0;
    return g;
}

void render(const ScanoutRegisters& registers, std::span<const std::uint8_t> vram, Picture& picture) {
    // Must come before any reading, since LineReader copies from video RAM without checking its
    // length.
    if (vram.size() != kVramSize) throw std::invalid_argument("scan-out needs the whole 8 MiB of video RAM");
    const ScanoutGeometry g = geometryOf(registers);
    picture.width = g.width();
    picture.height = g.height();
    // Storage from an earlier picture is reused. The loops below write framebufferWidth *
    // pixelRepeat pixels a row and fieldLines * lineRepeat * fields rows, so width() and height()
    // have to agree with those products.
    picture.pixels.resize(std::size_t{picture.width} * picture.height);
    if (!g.shown) {
        std::fill(picture.pixels.begin(), picture.pixels.end(), registers.borderColour & 0x00FFFFFFu);
        return;
    }
    LineReader reader(registers, g, vram);
    const unsigned fields = g.interlaced ? 2 : 1;
    // The second start is used only when interlaced.
    const std::uint32_t starts[2] = {registers.fbRSof1, registers.fbRSof2};
    for (unsigned field = 0; field < fields; ++field) {
        for (unsigned line = 0; line < g.fieldLines; ++line) {
            const std::uint32_t* decoded = reader.read(starts[field], line);
            for (unsigned copy = 0; copy < g.lineRepeat; ++copy) {
                const unsigned row = (line * g.lineRepeat + copy) * fields + field;
                std::uint32_t* out = picture.pixels.data() + std::size_t{row} * picture.width;
                // Further copies are taken from the row `fields` above, the previous copy of this
                // same line; when interlaced, the row directly above belongs to the other field.
                if (copy == 0) widen(decoded, g.framebufferWidth, g.pixelRepeat, out);
                else std::copy_n(out - std::size_t{picture.width} * fields, picture.width, out);
            }
        }
    }
}

} // namespace
} // namespace scanout_detail

ScanoutGeometry scanoutGeometry(const ScanoutRegisters& registers) { return scanout_detail::geometryOf(registers); }

// Lets a caller pass the same Picture for every frame and so reuse its pixels. Throws
// std::invalid_argument, leaving the picture untouched, if the span is not exactly kVramSize
// bytes.
void scanOut(const ScanoutRegisters& registers, std::span<const std::uint8_t> vram, Picture& picture) {
    scanout_detail::render(registers, vram, picture);
}

// Allocates a new picture on each call; otherwise the same as the form above, exception included.
Picture scanOut(const ScanoutRegisters& registers, std::span<const std::uint8_t> vram) {
    Picture picture;
    scanOut(registers, vram, picture);
    return picture;
}

} // namespace dm::dreamcast

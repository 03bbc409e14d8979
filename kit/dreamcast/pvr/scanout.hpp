#pragma once
// The video output: the picture the graphics chip sends to the screen, read
// from the framebuffer in video RAM as the scan-out registers describe it.
//
// The picture is given as a 480-line screen shows it, every doubling done:
// pixel doubling (VO_CONTROL) repeats each pixel, line doubling (FB_R_CTRL)
// repeats each line, an interlaced frame weaves its two fields (FB_R_SOF1 on
// the even lines, FB_R_SOF2 on the odd ones), and a progressive picture at
// the television line rate (the 13.5 MHz video clock, "240p") has each line
// shown twice, as its lines are twice as tall as a 480-line screen's. So
// KOS's 640 x 480 modes and its 320 x 240 modes are all 640 x 480 here.
// The picture's origin is the framebuffer's first pixel: where the window
// sits on the monitor (VO_STARTX/VO_STARTY against the blanking) is left to
// the host, which has no monitor edge to place it against.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dm::dreamcast {

/// The registers scan-out reads, as raw words, with their offsets in the
/// graphics chip's block (0x005F8000).
struct ScanoutRegisters {
    static constexpr std::uint32_t kBorderColourOffset = 0x040;
    static constexpr std::uint32_t kFbRCtrlOffset = 0x044;
    static constexpr std::uint32_t kFbRSof1Offset = 0x050;
    static constexpr std::uint32_t kFbRSof2Offset = 0x054;
    static constexpr std::uint32_t kFbRSizeOffset = 0x05C;
    static constexpr std::uint32_t kSpgControlOffset = 0x0D0;
    static constexpr std::uint32_t kVoControlOffset = 0x0E8;

    std::uint32_t borderColour = 0; ///< VO_BORDER_COL: 0x00RRGGBB
    std::uint32_t fbRCtrl = 0;
    std::uint32_t fbRSof1 = 0; ///< field 1's start, a 32-bit path offset
    std::uint32_t fbRSof2 = 0; ///< field 2's start
    std::uint32_t fbRSize = 0;
    std::uint32_t spgControl = 0;
    std::uint32_t voControl = 0;

    /// Collects them from a register block; `word(offset)` reads one word.
    template <class ReadWord>
    static ScanoutRegisters read(ReadWord&& word) {
        ScanoutRegisters r;
        r.borderColour = word(kBorderColourOffset);
        r.fbRCtrl = word(kFbRCtrlOffset);
        r.fbRSof1 = word(kFbRSof1Offset);
        r.fbRSof2 = word(kFbRSof2Offset);
        r.fbRSize = word(kFbRSizeOffset);
        r.spgControl = word(kSpgControlOffset);
        r.voControl = word(kVoControlOffset);
        return r;
    }
};

/// How the framebuffer's pixels are stored (FB_R_CTRL bits 3 to 2).
enum class FramebufferDepth : std::uint8_t {
    Rgb0555 = 0,
    Rgb565 = 1,
    Rgb888Packed = 2, ///< three bytes a pixel, blue first
    Rgb0888 = 3,      ///< four bytes a pixel, blue first, the top byte unused
};

/// The shape of the picture the registers set, before any pixel is read.
struct ScanoutGeometry {
    FramebufferDepth depth = FramebufferDepth::Rgb0555;
    unsigned framebufferWidth = 0;  ///< pixels on one framebuffer line
    unsigned fieldLines = 0;        ///< framebuffer lines read per field
    unsigned pixelRepeat = 1;       ///< screen pixels per framebuffer pixel
    unsigned lineRepeat = 1;        ///< screen lines per framebuffer line, per field
    bool interlaced = false;        ///< two fields woven line by line
    bool shown = false;             ///< the framebuffer is on the screen, not the border only
    unsigned width() const { return framebufferWidth * pixelRepeat; }
    unsigned height() const { return fieldLines * lineRepeat * (interlaced ? 2u : 1u); }
};

/// A picture as the screen shows it: 0x00RRGGBB pixels, row by row from the
/// top left.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(unsigned x, unsigned y) const { return pixels[std::size_t{y} * width + x]; }
};

ScanoutGeometry scanoutGeometry(const ScanoutRegisters& registers);

/// Reads the picture out of `vram` (all 8 MiB, in the 64-bit path's order)
/// into `picture`, whose storage is reused from frame to frame.
void scanOut(const ScanoutRegisters& registers, std::span<const std::uint8_t> vram, Picture& picture);
Picture scanOut(const ScanoutRegisters& registers, std::span<const std::uint8_t> vram);

} // namespace dm::dreamcast

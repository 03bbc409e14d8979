/*
 * Turns a mode row, a cable and a pixel format into display register words, kept in a map by
 * register offset, and hands them to the scan-out and timing decoders. A display starts blanked at
 * the power-on values; setMode() disables it, writes the new words, sets the start address and
 * enables it again. The adjusted mode and pixel format are kept, because setStart() needs them to
 * place the second field, so setMode() has to come before setStart() for an interlaced picture.
 */
#pragma once
// The graphics chip's registers as KOS's vid_set_mode_ex leaves them for its
// built-in modes (kernel/arch/dreamcast/hardware/video.c), so that the
// scan-out and timing tests start where a KOS program's display does.
#include "dreamcast/pvr/scanout.hpp"
#include "dreamcast/pvr/spg.hpp"

#include <cstdint>
#include <map>

namespace dm::dreamcast::test {

/// A row of KOS's mode table.
struct KosMode {
    unsigned width, height;
    bool pixelDouble, lineDouble, interlace, pal;
    unsigned scanlines, clocks, bitmapX, bitmapY, scanInt1, scanInt2;
    unsigned borderX1, borderX2, borderY1, borderY2;
};

// The rows are filled by position, so they must follow the member order above. The 262 scanlines
// here are the undoubled count; setMode() makes them 524 on a VGA cable.
inline constexpr KosMode kKos320x240Vga{320, 240, true, true, false, false, 262, 857, 172, 40, 21, 260, 141, 843, 24, 263};
inline constexpr KosMode kKos320x240Ntsc{320, 240, true, true, false, false, 262, 857, 164, 24, 21, 260, 141, 843, 24, 263};
inline constexpr KosMode kKos640x480Vga{640, 480, false, false, false, false, 524, 857, 172, 40, 21, 260, 126, 837, 36, 516};
inline constexpr KosMode kKos640x480NtscIl{640, 480, false, false, true, false, 524, 857, 164, 18, 21, 260, 126, 837, 36, 516};
inline constexpr KosMode kKos640x480PalIl{640, 480, false, false, true, true, 624, 863, 174, 45, 21, 260, 141, 843, 44, 620};

enum class Cable { Vga, Composite };
/// KOS's pixel modes: PM_RGB555, PM_RGB565, PM_RGB888P, PM_RGB0888.
enum class KosPixels : unsigned { Rgb555 = 0, Rgb565 = 1, Rgb888Packed = 2, Rgb0888 = 3 };

inline unsigned bytesPerPixel(KosPixels pm) {
    // Indexed by the enumerator's value, so the entries must stay in the order of KosPixels.
    constexpr unsigned bpp[] = {2, 2, 3, 4};
    return bpp[static_cast<unsigned>(pm)];
}

/// The chip's register block, word by word, from the reset values on.
class KosDisplay {
public:
    // Registers not seeded here read as 0, so the framebuffer enable bit starts clear, in step
    // with the blanking bit set below.
    KosDisplay() {
        const SpgRegisters spg = SpgRegisters::powerOn();
        words_[SpgRegisters::kHblankIntOffset] = spg.hblankInt;
        words_[SpgRegisters::kVblankIntOffset] = spg.vblankInt;
        words_[SpgRegisters::kHblankOffset] = spg.hblank;
        words_[SpgRegisters::kLoadOffset] = spg.load;
        words_[SpgRegisters::kVblankOffset] = spg.vblank;
        words_[SpgRegisters::kWidthOffset] = spg.width;
        words_[ScanoutRegisters::kVoControlOffset] = 0x108; // blanked, pixels doubled
    }

    /// vid_set_mode_ex with the cable it finds.
    void setMode(KosMode mode, Cable cable, KosPixels pm) {
        mode_ = mode;
        pm_ = pm;
        const bool vga = cable == Cable::Vga;
        setEnabled(false);
        set(ScanoutRegisters::kBorderColourOffset, 0);
        // Only the stored copy changes, not the caller's row. This must come before the size,
        // control and start registers are worked out, as they all depend on the interlace flag.
        if (vga) {
            mode_.interlace = false;
            if (mode_.lineDouble) mode_.scanlines *= 2;
        }
        // The enable bit is left clear here; were it set, setEnabled(true) at the end would return
        // early and leave the picture blanked.
        std::uint32_t ctrl = static_cast<unsigned>(pm) << 2;
        if (vga) ctrl |= (1u << 23) | (mode_.lineDouble ? 2u : 0u);
        set(ScanoutRegisters::kFbRCtrlOffset, ctrl);
        const unsigned lineBytes = mode_.width * bytesPerPixel(pm);
        // For 640x480 interlaced at 2 bytes per pixel a line is 320 words: the width field is 319,
        // the height field 239, and the skip field 321, which passes over the other field's line.
        // Progressive modes use a skip of 1, meaning no gap.
        std::uint32_t size = lineBytes / 4 - 1;
        if (vga || !mode_.interlace) size |= (1u << 20) | ((mode_.height - 1) << 10);
        else size |= ((lineBytes / 4 + 1) << 20) | ((mode_.height / 2 - 1) << 10);
        set(ScanoutRegisters::kFbRSizeOffset, size);
        set(SpgRegisters::kVblankIntOffset, (mode_.scanInt1 << 16) | (vga ? mode_.scanInt2 << 1 : mode_.scanInt2));
        // Gives 0x150 for interlaced NTSC and 0x190 for interlaced PAL; without interlace it stays
        // 0x100, whatever the pal flag says.
        std::uint32_t control = 0x100;
        if (mode_.interlace) control |= 0x10 | (mode_.pal ? 0x80 : 0x40);
        set(SpgRegisters::kControlOffset, control);
        set(SpgRegisters::kHblankOffset, (mode_.borderX1 << 16) | mode_.borderX2);
        set(SpgRegisters::kVblankOffset, (mode_.borderY1 << 16) | mode_.borderY2);
        set(SpgRegisters::kLoadOffset, (mode_.scanlines << 16) | mode_.clocks);
        // Read back so that only the pixel doubling bit changes and the blanking bit survives
        // until setEnabled(true).
        const std::uint32_t vo = get(ScanoutRegisters::kVoControlOffset);
        set(ScanoutRegisters::kVoControlOffset, mode_.pixelDouble ? (vo | 0x100) : (vo & ~0x100u));
        setStart(0);
        setEnabled(true);
    }

    /// vid_set_start: shows the framebuffer at `base` (a 32-bit path offset).
    void setStart(std::uint32_t base) {
        set(ScanoutRegisters::kFbRSof1Offset, base);
        // The second field starts one line further on, 1280 bytes for 640 pixels of 2 bytes;
        // otherwise this register keeps its old value.
        if (mode_.interlace) set(ScanoutRegisters::kFbRSof2Offset, base + mode_.width * bytesPerPixel(pm_));
    }

    /// vid_set_enabled.
    void setEnabled(bool on) {
        // Nothing is written when the enable bit already matches, so the blanking bit is only
        // touched on a real change.
        if (((get(ScanoutRegisters::kFbRCtrlOffset) & 1u) != 0) == on) return;
        const std::uint32_t vo = get(ScanoutRegisters::kVoControlOffset);
        const std::uint32_t ctrl = get(ScanoutRegisters::kFbRCtrlOffset);
        set(ScanoutRegisters::kVoControlOffset, on ? (vo & ~8u) : (vo | 8u));
        set(ScanoutRegisters::kFbRCtrlOffset, on ? (ctrl | 1u) : (ctrl & ~1u));
    }

    /// vid_border_color.
    void setBorder(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        set(ScanoutRegisters::kBorderColourOffset, (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b);
    }

    std::uint32_t get(std::uint32_t offset) const {
        const auto it = words_.find(offset);
        return it == words_.end() ? 0 : it->second;
    }
    void set(std::uint32_t offset, std::uint32_t value) { words_[offset] = value; }

    ScanoutRegisters scanout() const { return ScanoutRegisters::read([this](std::uint32_t o) { return get(o); }); }
    SpgRegisters spg() const { return SpgRegisters::read([this](std::uint32_t o) { return get(o); }); }

private:
    std::map<std::uint32_t, std::uint32_t> words_;
    KosMode mode_{};
    KosPixels pm_ = KosPixels::Rgb565;
};

} // namespace dm::dreamcast::test

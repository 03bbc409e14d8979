#pragma once
// The end of a tile: its 32x32 accumulated colours written into video RAM
// at FB_W_SOF1 (on the 32-bit path, or the 64-bit one with bit 24 set), or FB_W_SOF2 for the second field
// when SCALER_CTL says the render is interlaced, FB_W_LINESTRIDE bytes a
// line, packed as FB_W_CTRL's bits 2-0 say, dithered if its bit 3 is set,
// kept inside FB_X_CLIP and FB_Y_CLIP, and first shrunk by the scaler
// (SCALER_CTL bit 16 halves the width, a vertical factor of 0x800 halves
// the height; both by averaging).
#include "dreamcast/pvr/render_log.hpp"
#include "dreamcast/pvr/render_registers.hpp"

#include <cstdint>

namespace dm::dreamcast {

class VideoRam;

/// FB_W_CTRL's packing modes.
enum class FbPacking : unsigned { Krgb0555, Rgb565, Argb4444, Argb1555, Rgb888, Krgb0888, Argb8888, Reserved };

/// Bytes a pixel takes in a packing mode.
unsigned fbBytesPerPixel(FbPacking packing);

/// A pixel packed as FB_W_CTRL `fbWCtrl` says, at screen (x, y) for the dither.
std::uint32_t fbPack(std::uint32_t argb, std::uint32_t fbWCtrl, unsigned x, unsigned y);

class FramebufferWriter {
public:
    FramebufferWriter(VideoRam& vram, RenderLog& log) : vram_(vram), log_(log) {}

    void begin(const RenderRegisters& registers);
    /// Writes tile (tileX, tileY)'s colours, 0xAARRGGBB, row after row.
    void writeTile(unsigned tileX, unsigned tileY, const std::uint32_t* argb);

private:
    VideoRam& vram_;
    RenderLog& log_;
    std::uint32_t ctrl_ = 0;
    std::uint32_t base_ = 0;
    bool path64_ = false; ///< FB_W_SOF's bit 24: the 64-bit path's order
    std::uint32_t stride_ = 0;
    unsigned bytes_ = 2;
    unsigned xMin_ = 0, xMax_ = 0, yMin_ = 0, yMax_ = 0;
    unsigned xShrink_ = 1, yShrink_ = 1;
};

} // namespace dm::dreamcast

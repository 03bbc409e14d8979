/*
 * Packs rendered 32x32 tiles of ARGB pixels into the framebuffer's format and stores them in video
 * RAM. begin decodes a render's registers into the fields writeTile works from, so it must run
 * before that render's first tile. writeTile shrinks, clips, packs and stores the pixels line by
 * line, then reports the bytes covered through touch. Addresses follow the 32-bit path and go
 * through vram64From32, except in a render to a texture, where they index the bytes directly.
 */
#include "dreamcast/pvr/framebuffer_writer.hpp"

#include "dreamcast/pvr/video_ram.hpp"

#include <cstring>

namespace dm::dreamcast {
namespace {

/// A 4x4 ordered dither, in sixteenths of the dropped bits' range.
constexpr unsigned kDitherMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

/// The top `bits` of an 8-bit channel, after adding the dither's share.
std::uint32_t reduceChannel(std::uint32_t v, unsigned bits, unsigned dither) {
    // The dither adds less than one output step: for 5 bits, 0 to 7. With v 100 and dither 8 it
    // adds 4, giving 13 where plain truncation gives 12. Without the clamp, 255 could become 32
    // and spill into the neighbouring field.
    const unsigned dropped = 8 - bits;
    v += (dither << dropped) >> 4;
    if (v > 255) v = 255;
    return v >> dropped;
}

} // namespace

unsigned fbBytesPerPixel(FbPacking packing) {
    switch (packing) {
    case FbPacking::Rgb888: return 3;
    case FbPacking::Krgb0888:
    case FbPacking::Argb8888:
    case FbPacking::Reserved: return 4;
    default: return 2;
    }
}

[[gnu::always_inline]] static inline std::uint32_t packPixel(std::uint32_t argb, std::uint32_t fbWCtrl, unsigned x,
                                                      unsigned y) {
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFFu, g = (argb >> 8) & 0xFFu, b = argb & 0xFFu;
    // The matrix is indexed by output position, not position in the tile, so the pattern runs on
    // across tile edges. With the bit clear, channels are simply truncated.
    const unsigned d = ((fbWCtrl >> 3) & 1u) ? kDitherMatrix[y & 3][x & 3] : 0;
    const std::uint32_t kval = (fbWCtrl >> 8) & 0xFFu;
    const std::uint32_t threshold = (fbWCtrl >> 16) & 0xFFu;
    const auto top = [d](std::uint32_t channel, unsigned bits) { return reduceChannel(channel, bits, d); };
    switch (static_cast<FbPacking>(fbWCtrl & 7u)) {
    case FbPacking::Krgb0555: return ((kval >> 7) << 15) | (top(r, 5) << 10) | (top(g, 5) << 5) | top(b, 5);
    case FbPacking::Rgb565: return (top(r, 5) << 11) | (top(g, 6) << 5) | top(b, 5);
    case FbPacking::Argb4444: return (top(a, 4) << 12) | (top(r, 4) << 8) | (top(g, 4) << 4) | top(b, 4);
    case FbPacking::Argb1555:
        // A threshold of 0 makes every pixel opaque.
        return ((a >= threshold ? 1u : 0u) << 15) | (top(r, 5) << 10) | (top(g, 5) << 5) | top(b, 5);
    case FbPacking::Rgb888: return argb & 0x00FFFFFFu;
    case FbPacking::Krgb0888:
    case FbPacking::Reserved: return (kval << 24) | (argb & 0x00FFFFFFu);
    case FbPacking::Argb8888: return argb;
    }
    return argb;
}

std::uint32_t fbPack(std::uint32_t argb, std::uint32_t fbWCtrl, unsigned x, unsigned y) {
    return packPixel(argb, fbWCtrl, x, y);
}

void FramebufferWriter::begin(const RenderRegisters& r) {
    ctrl_ = r.fbWCtrl;
    const FbPacking packing = static_cast<FbPacking>(ctrl_ & 7u);
    if (packing == FbPacking::Reserved)
        log_.once(RenderFault::ReservedPacking, "FB_W_CTRL names the reserved packing mode; written as 0888");
    bytes_ = fbBytesPerPixel(packing);
    const bool interlaced = (r.scalerCtl >> 17) & 1u, secondField = (r.scalerCtl >> 18) & 1u;
    const std::uint32_t sof = (interlaced && secondField) ? r.fbWSof2 : r.fbWSof1;
    // Bit 24 writes through the 64-bit path, as textures are laid out: a
    // render into a texture.
    path64_ = (sof >> 24) & 1u;
    // Drops the path flag in bit 24 and keeps the base on a 4-byte boundary.
    base_ = sof & 0x00FFFFFCu;
    // The register counts units of 8 bytes: 640 pixels of 2 bytes need 160.
    stride_ = (r.fbWLinestride & 0x1FFu) * 8;
    // Both clip bounds are inclusive, so a full 640-pixel line has 0 and 639.
    xMin_ = r.fbXClip & 0x7FFu;
    xMax_ = (r.fbXClip >> 16) & 0x7FFu;
    yMin_ = r.fbYClip & 0x3FFu;
    yMax_ = (r.fbYClip >> 16) & 0x3FFu;
    xShrink_ = ((r.scalerCtl >> 16) & 1u) ? 2 : 1;
    const std::uint32_t vertical = r.scalerCtl & 0xFFFFu;
    yShrink_ = vertical == 0x800u ? 2 : 1;
    if (vertical != 0x400u && vertical != 0x800u && vertical != 0)
        log_.once(RenderFault::OddScale, "SCALER_CTL's vertical factor is neither 1 nor 1/2; drawn unscaled");
}

void FramebufferWriter::writeTile(unsigned tileX, unsigned tileY, const std::uint32_t* argb) {
    // A halved axis also halves the tile's step on screen: with xShrink_ 2, tile 3 starts at x 48.
    const unsigned outW = 32 / xShrink_, outH = 32 / yShrink_;
    std::uint8_t* bytes = vram_.bytes();
    const unsigned n = xShrink_ * yShrink_;
    for (unsigned oy = 0; oy < outH; ++oy) {
        const unsigned y = tileY * outH + oy;
        if (y < yMin_ || y > yMax_) continue;
        const std::uint32_t line = base_ + y * stride_;
        unsigned written = 0;
        for (unsigned ox = 0; ox < outW; ++ox) {
            const unsigned x = tileX * outW + ox;
            if (x < xMin_ || x > xMax_) continue;
            std::uint32_t colour;
            if (n == 1) {
                colour = argb[oy * 32 + ox];
            } else {
                // The scaler averages the rendered pixels an output pixel stands for.
                std::uint32_t sum[4] = {0, 0, 0, 0};
                for (unsigned sy = 0; sy < yShrink_; ++sy)
                    for (unsigned sx = 0; sx < xShrink_; ++sx) {
                        // With both axes halved, output pixel (1, 0) averages columns 2 and 3 of
                        // rows 0 and 1.
                        const std::uint32_t c = argb[(oy * yShrink_ + sy) * 32 + ox * xShrink_ + sx];
                        // Channels are summed apart so that no carry crosses between them; alpha
                        // is averaged too.
                        for (unsigned k = 0; k < 4; ++k) sum[k] += (c >> (8 * k)) & 0xFFu;
                    }
                colour = 0;
                for (unsigned k = 0; k < 4; ++k) colour |= (sum[k] / n) << (8 * k);
            }
            const std::uint32_t value = packPixel(colour, ctrl_, x, y);
            const std::uint32_t at = (line + x * bytes_) & kVramMask;
            if (path64_) {
                for (unsigned k = 0; k < bytes_; ++k)
                    bytes[(at + k) & kVramMask] = static_cast<std::uint8_t>(value >> (8 * k));
            } else if (bytes_ != 3 && (at & (bytes_ - 1)) == 0) {
                // An aligned 2 or 4-byte pixel lies within one 32-bit word, so a single address
                // conversion serves all its bytes.
                std::memcpy(bytes + vram64From32(at), &value, bytes_);
            } else {
                // A 3-byte pixel can straddle two words, which are not neighbours in the 64-bit
                // order: one at offset 6 takes bytes 6, 7 and 8. Each byte is therefore converted
                // by itself.
                for (unsigned k = 0; k < bytes_; ++k)
                    bytes[vram64From32((at + k) & kVramMask)] = static_cast<std::uint8_t>(value >> (8 * k));
            }
            ++written;
        }
        // A line clipped away entirely changed nothing, so it is not reported.
        if (written == 0) continue;
        // The range spans the tile's full width even where clipping skipped pixels. Rounding the
        // start down can lose up to 3 bytes at the end, which the extra 4 in length make up.
        const std::uint32_t first = (line + tileX * outW * bytes_) & kVramMask & ~3u;
        const std::uint32_t length = outW * bytes_ + 4;
        if (path64_) {
            vram_.touch(first, length);
            continue;
        }
        // The line's 32-bit path bytes spread over twice as much of the 64-bit order.
        vram_.touch(vram64From32(first), 2 * length + 8);
        // The end is converted separately because first + length can wrap past the end of video
        // RAM and land far from the range above.
        vram_.touch(vram64From32((first + length) & kVramMask & ~3u), 8);
    }
}

} // namespace dm::dreamcast

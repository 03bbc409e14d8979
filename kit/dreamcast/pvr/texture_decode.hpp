#pragma once
// Decoding one texture from video RAM: what its texture control word (TCW),
// its TSP word's size bits and TEXT_CONTROL's stride say about where its
// texels lie (textureLayout), and the texels of every mip level expanded
// to 0xAARRGGBB (DecodedTexture::decode).
//
// Every texel has an index in the texture's own numbering: its Morton
// index (twiddle.hpp) or, for a non-twiddled texture, y * stride + x. A
// mipmapped texture stores its levels smallest first, the 1x1 level at
// index 3 and each larger level right after the one below (the first three
// indices are unused), so a texel's byte is index * bits per texel / 8 from
// the texture's address whatever the format: the 1x1 level of a 4 bpp
// texture is the high nibble of byte 1. A VQ texture's 2 KiB codebook holds
// 256 entries of 64 bits, each the texels of consecutive indices: 4 16-bit
// texels (a 2x2 block when twiddled, 4 texels of a row when not), or 8
// palette bytes, or 16 palette nibbles; the index bytes follow it, one per
// entry's worth of texel indices.
#include "dreamcast/pvr/texture.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace dm::dreamcast {

/// TCW bits 29-27 (7, reserved, reads as ARGB1555).
enum class TexelFormat : unsigned { Argb1555, Rgb565, Argb4444, Yuv422, Bump, Palette4, Palette8 };

/// The largest texture side (TSP size bits 8 << 7), and its levels.
inline constexpr unsigned kMaxTextureSide = 1024;
inline constexpr unsigned kMaxTextureLevels = 11;
/// Bytes of a VQ texture's codebook.
inline constexpr std::uint32_t kVqCodebookBytes = 2048;

struct TextureLayout {
    TexelFormat format = TexelFormat::Argb1555;
    std::uint32_t address = 0; ///< of the first byte, in the 64-bit path's order (may pass the end: reads wrap)
    unsigned width = 8;        ///< of level 0
    unsigned height = 8;
    unsigned levels = 1;
    bool twiddled = true;
    bool vq = false;
    unsigned stride = 8;           ///< texels per row of a non-twiddled texture
    unsigned paletteBase = 0;      ///< the first palette entry a palette texture uses
    unsigned paletteEntries = 0;   ///< 16 or 256 for a palette texture, 0 otherwise
    std::uint32_t bytes = 0;       ///< of video RAM read, from `address`
};

/// Where the texture named by `tcw` and `tsp` lies, as the chip reads it: a
/// palette texture is always twiddled (its TCW bits 26-21 choose the palette
/// entries), a VQ mipmapped one too; a non-twiddled texture has no mip
/// levels; a strided one (TCW bit 25, non-twiddled) has rows TEXT_CONTROL
/// bits 4-0 x 32 texels apart (its width when those bits are 0); a
/// mipmapped texture is square, as wide as the U size says.
TextureLayout textureLayout(std::uint32_t tcw, std::uint32_t tsp, std::uint32_t textControl);

/// The index (texture numbering, see above) of the first texel of mip level
/// `log2Side` (1x1 is 0) of a mipmapped texture.
constexpr std::uint32_t mipLevelStart(unsigned log2Side) {
    return 3u + ((1u << (2 * log2Side)) - 1u) / 3u;
}
static_assert(mipLevelStart(0) == 3 && mipLevelStart(1) == 4 && mipLevelStart(3) == 0x18 &&
              mipLevelStart(10) == 0x55558);

/// An expansion of n-bit colour channels to 8 bits by repeating their top
/// bits below them, as the chip's texture unit does.
constexpr std::uint32_t expand5(std::uint32_t v) { return (v << 3) | (v >> 2); }
constexpr std::uint32_t expand6(std::uint32_t v) { return (v << 2) | (v >> 4); }
constexpr std::uint32_t expand4(std::uint32_t v) { return v * 0x11u; }

/// One 16-bit texel (or palette entry of that format) as 0xAARRGGBB.
constexpr std::uint32_t argbFrom1555(std::uint32_t t) {
    return ((t & 0x8000u) ? 0xFF000000u : 0u) | expand5((t >> 10) & 31u) << 16 | expand5((t >> 5) & 31u) << 8 |
           expand5(t & 31u);
}
constexpr std::uint32_t argbFrom565(std::uint32_t t) {
    return 0xFF000000u | expand5((t >> 11) & 31u) << 16 | expand6((t >> 5) & 63u) << 8 | expand5(t & 31u);
}
constexpr std::uint32_t argbFrom4444(std::uint32_t t) {
    return expand4((t >> 12) & 15u) << 24 | expand4((t >> 8) & 15u) << 16 | expand4((t >> 4) & 15u) << 8 |
           expand4(t & 15u);
}
/// One texel of a YUV pair (Y, and the U and V the pair shares), opaque.
std::uint32_t argbFromYuv(int y, int u, int v);

/// A palette entry in the format PAL_RAM_CTRL bits 1-0 choose (ARGB1555,
/// RGB565, ARGB4444, ARGB8888).
std::uint32_t argbFromPaletteEntry(std::uint32_t entry, std::uint32_t paletteControl);

class DecodedTexture final : public Texture {
public:
    struct Level {
        unsigned width = 0;
        unsigned height = 0;
        unsigned widthShift = 0; ///< log2 of width
        unsigned heightShift = 0;
        std::uint32_t first = 0; ///< of its texels in texels_
    };

    unsigned width() const override { return levels_[0].width; }
    unsigned height() const override { return levels_[0].height; }
    unsigned levels() const override { return levelCount_; }
    const std::uint32_t* texels(unsigned level) const override { return texels_.data() + levels_[level].first; }

    const Level& level(unsigned n) const { return levels_[n]; }
    bool bump() const { return bump_; }
    std::size_t bytes() const { return texels_.capacity() * sizeof(std::uint32_t); }

    /// Decodes the texture `layout` names from the 8 MiB of video RAM at
    /// `vram` (64-bit path order) with `palette` (1024 entries; unused
    /// unless it is a palette texture) in the format `paletteControl` says.
    void decode(const TextureLayout& layout, const std::uint8_t* vram, const std::uint32_t* palette,
                std::uint32_t paletteControl);

private:
    std::vector<std::uint32_t> texels_;
    std::array<Level, kMaxTextureLevels> levels_{};
    unsigned levelCount_ = 1;
    bool bump_ = false;
};

} // namespace dm::dreamcast

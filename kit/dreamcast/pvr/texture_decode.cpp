/*
 * Turns a texture's control words into a description of where its texels lie, then expands those
 * texels to 32-bit colours. textureLayout settles format, size, twiddling, mip levels and palette
 * range, and the decoder relies on that result being consistent. DecodedTexture::decode lays out
 * its level table, builds a colour lookup for palette formats, then handles each level in two
 * passes: raw values are gathered in row order into a scratch vector, and that vector is converted
 * to colours. Splitting the passes keeps addressing (twiddled, strided, VQ) apart from colour
 * formats.
 */
#include "dreamcast/pvr/texture_decode.hpp"

#include "dreamcast/pvr/twiddle.hpp"
#include "dreamcast/pvr/vram.hpp"

#include <algorithm>
#include <bit>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kMipmapped = 1u << 31;
constexpr std::uint32_t kVq = 1u << 30;
constexpr std::uint32_t kNonTwiddled = 1u << 26;
constexpr std::uint32_t kStrided = 1u << 25;

bool isPaletteFormat(TexelFormat format) { return format == TexelFormat::Palette4 || format == TexelFormat::Palette8; }

/// Bits of video RAM per texel.
unsigned bitsPerTexel(TexelFormat format) {
    if (format == TexelFormat::Palette4) return 4;
    if (format == TexelFormat::Palette8) return 8;
    return 16;
}

/// How a texel's raw value (16-bit colour, bump texel or palette index) is
/// read: straight from video RAM, or from the VQ codebook entry its index
/// byte names (64 bits: 4 16-bit texels, 8 palette bytes or 16 nibbles).
enum class TexelFetch { Half, Byte, Nibble, VqHalf, VqByte, VqNibble };

struct TexelSource {
    const std::uint8_t* vram;
    std::uint32_t address;
    std::uint32_t byte(std::uint32_t offset) const { return vram[(address + offset) & kVramMask]; }
    /// Textures start at 8-byte steps, so a 16-bit texel never straddles the end.
    std::uint32_t half(std::uint32_t offset) const {
        // Clearing bit 0 makes at + 1 the odd byte of the same pair, so one mask covers both
        // reads.
        const std::uint32_t at = (address + offset) & kVramMask & ~1u;
        return vram[at] | std::uint32_t{vram[at + 1]} << 8;
    }
};

// The fetch kind is a template argument so that the choice is made at compile time, not once per
// texel in the loops below. The index is in the texture's own numbering, with the level's start
// already added.
template <TexelFetch fetch>
std::uint32_t fetchRawTexel(const TexelSource& source, std::uint32_t index) {
    if constexpr (fetch == TexelFetch::Half) return source.half(index * 2);
    if constexpr (fetch == TexelFetch::Byte) return source.byte(index);
    // The even index of a pair is the low nibble: index 5 is bits 7-4 of byte 2.
    if constexpr (fetch == TexelFetch::Nibble) return (source.byte(index >> 1) >> ((index & 1u) * 4)) & 15u;
    if constexpr (fetch == TexelFetch::VqHalf) {
        // Two reads: the index byte picks a codebook entry, then the low bits of the index pick a
        // texel in it. Index 13 reads the byte at 2048 + 3; if that holds e, the texel is at e * 8
        // + 2.
        return source.half(source.byte(kVqCodebookBytes + (index >> 2)) * 8 + (index & 3u) * 2);
    }
    if constexpr (fetch == TexelFetch::VqByte) return source.byte(source.byte(kVqCodebookBytes + (index >> 3)) * 8 + (index & 7u));
    if constexpr (fetch == TexelFetch::VqNibble) {
        const std::uint32_t entry = source.byte(kVqCodebookBytes + (index >> 4)) * 8;
        // Index 37 uses index byte 2 and is nibble 5 of the entry, so the high half of the entry's
        // byte 2.
        return (source.byte(entry + ((index & 15u) >> 1)) >> ((index & 1u) * 4)) & 15u;
    }
    return 0;
}

/// Reads one level's raw texels, row by row, into `raw`.
template <TexelFetch fetch>
void readRawLevel(const TexelSource& source, const TextureLayout& layout, std::uint32_t start, unsigned width,
               unsigned height, std::vector<std::uint32_t>& raw) {
    raw.resize(std::size_t{width} * height);
    std::uint32_t* out = raw.data();
    if (layout.twiddled) {
        // A texture that is not square is stored as a run of squares whose side is the shorter
        // one, each in Morton order. Sides must be powers of two for the shifts and masks here.
        const unsigned side = std::min(width, height);
        const unsigned sideShift = static_cast<unsigned>(std::countr_zero(side));
        for (unsigned y = 0; y < height; ++y) {
            // The y part is the same for a whole row, so it is worked out once outside the inner
            // loop.
            const std::uint32_t ybits = spreadBits(y & (side - 1));
            for (unsigned x = 0; x < width; ++x) {
                // One of the two quotients is 0, since one side equals the square's, so their sum
                // is the number of the square. At x = 9, y = 2 in a 16x8 texture it is square 1,
                // which starts at 64; within it x = 1 gives 2 and y = 2 gives 4, so the index is
                // 70.
                const std::uint32_t square = ((x >> sideShift) + (y >> sideShift)) << (2 * sideShift);
                const std::uint32_t index = start + square + ((spreadBits(x & (side - 1)) << 1) | ybits);
                *out++ = fetchRawTexel<fetch>(source, index);
            }
        }
        return;
    }
    // The start is left out because textureLayout gives a non-twiddled texture a single level,
    // which starts at 0.
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) *out++ = fetchRawTexel<fetch>(source, y * layout.stride + x);
    }
}

// Picks the reader once per level from format and VQ. The default case serves the 16-bit formats,
// which differ in conversion but not in how they are fetched.
void readRawTexels(const TexelSource& source, const TextureLayout& layout, std::uint32_t start, unsigned width, unsigned height,
             std::vector<std::uint32_t>& raw) {
    switch (layout.format) {
    case TexelFormat::Palette4:
        if (layout.vq) return readRawLevel<TexelFetch::VqNibble>(source, layout, start, width, height, raw);
        return readRawLevel<TexelFetch::Nibble>(source, layout, start, width, height, raw);
    case TexelFormat::Palette8:
        if (layout.vq) return readRawLevel<TexelFetch::VqByte>(source, layout, start, width, height, raw);
        return readRawLevel<TexelFetch::Byte>(source, layout, start, width, height, raw);
    default:
        if (layout.vq) return readRawLevel<TexelFetch::VqHalf>(source, layout, start, width, height, raw);
        return readRawLevel<TexelFetch::Half>(source, layout, start, width, height, raw);
    }
}

/// Raw texels to colours. A YUV422 pair of texels, left then right, holds
/// U and the left Y, then V and the right Y; a 1x1 level has no pair, and
/// the chip reads it as RGB565.
void convertTexels(const TextureLayout& layout, const std::vector<std::uint32_t>& raw, unsigned width,
             const std::uint32_t* lut, std::uint32_t* out) {
    const std::size_t count = raw.size();
    switch (layout.format) {
    case TexelFormat::Argb1555:
        for (std::size_t i = 0; i < count; ++i) out[i] = argbFrom1555(raw[i]);
        break;
    case TexelFormat::Rgb565:
        for (std::size_t i = 0; i < count; ++i) out[i] = argbFrom565(raw[i]);
        break;
    case TexelFormat::Argb4444:
        for (std::size_t i = 0; i < count; ++i) out[i] = argbFrom4444(raw[i]);
        break;
    case TexelFormat::Bump:
        for (std::size_t i = 0; i < count; ++i) out[i] = raw[i];
        break;
    case TexelFormat::Yuv422:
        if (width == 1) {
            for (std::size_t i = 0; i < count; ++i) out[i] = argbFrom565(raw[i]);
            break;
        }
        // Widths above 1 are powers of two and so even, which means a pair in the row-ordered raw
        // texels stays within one row.
        for (std::size_t i = 0; i + 1 < count; i += 2) {
            const int u = static_cast<int>(raw[i] & 0xFFu);
            const int v = static_cast<int>(raw[i + 1] & 0xFFu);
            out[i] = argbFromYuv(static_cast<int>(raw[i] >> 8), u, v);
            out[i + 1] = argbFromYuv(static_cast<int>(raw[i + 1] >> 8), u, v);
        }
        break;
    case TexelFormat::Palette4:
    case TexelFormat::Palette8:
        // Raw values are at most 15 or 255 by the fetch masks, so they stay inside the 256-entry
        // table.
        for (std::size_t i = 0; i < count; ++i) out[i] = lut[raw[i]];
        break;
    }
}

} // namespace

std::uint32_t argbFromYuv(int y, int u, int v) {
    // R = Y + 1.375 V', G = Y - 0.34375 U' - 0.6875 V', B = Y + 1.71875 U'
    // (U' and V' less 128), in 32nds, rounded.
    u -= 128;
    v -= 128;
    // Adding 16 before the shift rounds to nearest, and the clamp catches sums outside a byte. For
    // y = 128, u = 128, v = 255, red comes to 303 and is held at 255, green is 41 and blue 128.
    const auto channel = [](int sum32) { return static_cast<std::uint32_t>(std::clamp((sum32 + 16) >> 5, 0, 255)); };
    const int y32 = y * 32;
    return 0xFF000000u | channel(y32 + 44 * v) << 16 | channel(y32 - 11 * u - 22 * v) << 8 | channel(y32 + 55 * u);
}

std::uint32_t argbFromPaletteEntry(std::uint32_t entry, std::uint32_t paletteControl) {
    switch (paletteControl & 3u) {
    case 0: return argbFrom1555(entry & 0xFFFFu);
    case 1: return argbFrom565(entry & 0xFFFFu);
    case 2: return argbFrom4444(entry & 0xFFFFu);
    default: return entry;
    }
}

TextureLayout textureLayout(std::uint32_t tcw, std::uint32_t tsp, std::uint32_t textControl) {
    TextureLayout layout;
    const unsigned format = (tcw >> 27) & 7u;
    layout.format = format == 7 ? TexelFormat::Argb1555 : static_cast<TexelFormat>(format);
    // The field counts 8-byte units and can reach almost 16 MiB, twice the video RAM, hence the
    // masking in TexelSource.
    layout.address = (tcw & 0x001FFFFFu) * 8;
    layout.width = 8u << ((tsp >> 3) & 7u);
    layout.height = 8u << (tsp & 7u);
    layout.vq = (tcw & kVq) != 0;
    const bool palette = isPaletteFormat(layout.format);
    bool mipmapped = (tcw & kMipmapped) != 0;
    // This must see the mipmap bit before the next line can clear it, because VQ with mipmaps
    // overrides the non-twiddled bit.
    layout.twiddled = palette || (tcw & kNonTwiddled) == 0 || (layout.vq && mipmapped);
    if (!layout.twiddled) mipmapped = false;
    if (mipmapped) {
        layout.height = layout.width;
        // The widest texture, 1024, gives 10 + 1 = 11 levels, exactly what the decoder's level
        // array holds.
        layout.levels = static_cast<unsigned>(std::countr_zero(layout.width)) + 1;
    }
    layout.stride = layout.width;
    if (!layout.twiddled && (tcw & kStrided) != 0 && (textControl & 31u) != 0) layout.stride = (textControl & 31u) * 32;
    if (layout.format == TexelFormat::Palette4) {
        // Six bits choose one of 64 banks of 16 entries; the 8-bit case uses the top two bits of
        // the same field to choose one of 4 banks of 256.
        layout.paletteBase = ((tcw >> 21) & 63u) << 4;
        layout.paletteEntries = 16;
    } else if (layout.format == TexelFormat::Palette8) {
        layout.paletteBase = ((tcw >> 25) & 3u) << 8;
        layout.paletteEntries = 256;
    }
    // One past the last texel index read.
    const std::uint64_t end = layout.twiddled ? (mipmapped ? mipLevelStart(layout.levels - 1) : 0u) +
                                                    std::uint64_t{layout.width} * layout.height
                                              : std::uint64_t{layout.stride} * (layout.height - 1) + layout.width;
    const unsigned bits = bitsPerTexel(layout.format);
    if (layout.vq) {
        const unsigned perEntry = 64 / bits; // texels per index byte
        // Rounds up to whole index bytes. A 256x256 mipmapped 16-bit texture ends at 21848 + 65536
        // = 87384 texels, so 21846 index bytes follow the codebook.
        layout.bytes = kVqCodebookBytes + static_cast<std::uint32_t>((end + perEntry - 1) / perEntry);
    } else {
        layout.bytes = static_cast<std::uint32_t>((end * bits + 7) / 8);
    }
    return layout;
}

// Reuses the object's storage, so pointers got earlier from texels() may no longer hold after this
// call. The layout must have at most kMaxTextureLevels levels.
void DecodedTexture::decode(const TextureLayout& layout, const std::uint8_t* vram, const std::uint32_t* palette,
                            std::uint32_t paletteControl) {
    bump_ = layout.format == TexelFormat::Bump;
    levelCount_ = layout.levels;
    // Level 0, the largest, first: the sampler's order, not video RAM's.
    std::uint32_t total = 0;
    for (unsigned n = 0; n < levelCount_; ++n) {
        Level& level = levels_[n];
        level.width = std::max(1u, layout.width >> n);
        level.height = std::max(1u, layout.height >> n);
        level.widthShift = static_cast<unsigned>(std::countr_zero(level.width));
        level.heightShift = static_cast<unsigned>(std::countr_zero(level.height));
        // Levels are packed without gaps: an 8x8 texture with 4 levels has them at 0, 64, 80 and
        // 84, for 85 texels in all.
        level.first = total;
        total += level.width * level.height;
    }
    texels_.resize(total);

    // Palette entries are converted once here rather than once per texel.
    std::array<std::uint32_t, 256> lut{};
    if (layout.paletteEntries != 0) {
        for (unsigned i = 0; i < layout.paletteEntries; ++i) {
            // With no palette the texels come out as transparent black. The mask keeps the index
            // within the 1024 entries.
            lut[i] = palette ? argbFromPaletteEntry(palette[(layout.paletteBase + i) & 1023u], paletteControl) : 0u;
        }
    }
    const TexelSource source{vram, layout.address};
    // Shared by the levels; the first is the largest, so later ones fit without another
    // allocation.
    std::vector<std::uint32_t> raw;
    for (unsigned n = 0; n < levelCount_; ++n) {
        const Level& level = levels_[n];
        // Here n counts down from the largest level while mipLevelStart counts up from 1x1: level
        // 0 of an 8x8 texture is log2 side 3, index 24. Without mipmaps the texels begin at index
        // 0, with no unused indices before them.
        const std::uint32_t start = layout.levels > 1 ? mipLevelStart(layout.levels - 1 - n) : 0u;
        readRawTexels(source, layout, start, level.width, level.height, raw);
        convertTexels(layout, raw, level.width, lut.data(), texels_.data() + level.first);
    }
}

} // namespace dm::dreamcast

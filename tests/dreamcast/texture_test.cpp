#include "dreamcast/pvr/texture.hpp"

#include "dreamcast/pvr/texture_decode.hpp"
#include "dreamcast/pvr/texture_sampler.hpp"
#include "dreamcast/pvr/video_ram.hpp"
#include "dreamcast/pvr/vram.hpp"
#include "dreamcast/register_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace dm::dreamcast {
namespace {

// Texture control word fields.
constexpr std::uint32_t kMip = 1u << 31;
constexpr std::uint32_t kVqBit = 1u << 30;
constexpr std::uint32_t kLinear = 1u << 26; // non-twiddled
constexpr std::uint32_t kStride = 1u << 25;
constexpr std::uint32_t format(unsigned f) { return f << 27; }
constexpr std::uint32_t at(std::uint32_t address) { return address / 8; }
/// TSP size bits: U size 8 << u, V size 8 << v.
constexpr std::uint32_t size(unsigned u, unsigned v) { return (u << 3) | v; }

constexpr std::uint32_t kBase = 0x00100000u;

class TextureTest : public ::testing::Test {
protected:
    void put16(std::uint32_t offset, std::uint32_t value) { vram.write64Path(offset, 2, value); }
    void put8(std::uint32_t offset, std::uint32_t value) { vram.write64Path(offset, 1, value); }
    TextureRegisters registers() const { return {textControl, paletteControl, palette.data()}; }
    const Texture& get(std::uint32_t tcw, std::uint32_t tsp) { return cache.get(tcw, tsp, registers()); }
    static std::uint32_t texel(const Texture& t, unsigned level, unsigned x, unsigned y) {
        const unsigned w = std::max(1u, t.width() >> level);
        return t.texels(level)[y * w + x];
    }

    VideoRam vram;
    TextureCache cache{vram};
    std::uint32_t textControl = 0;
    std::uint32_t paletteControl = 0;
    std::array<std::uint32_t, 1024> palette{};
};

// 16-bit formats: one texel of an 8x8 texture at (3, 5), whose Morton
// index is 0b011011 = 27 (y bits in the even places) and row-major index 43.
struct SixteenBitCase {
    const char* name;
    unsigned tcwFormat;
    std::uint32_t raw;
    std::uint32_t argb;
};

constexpr SixteenBitCase kSixteenBit[] = {
    {"argb1555", 0, 0x8000u | (31u << 10) | 1u, 0xFFFF0008u},
    {"argb1555 clear", 0, 0x7FFFu, 0x00FFFFFFu},
    {"reserved reads as 1555", 7, 0x83E0u, 0xFF00FF00u},
    {"rgb565", 1, 0xF800u | (32u << 5) | 31u, 0xFFFF82FFu},
    {"argb4444", 2, 0x1234u, 0x11223344u},
    {"bump keeps its raw texel", 4, 0xABCDu, 0x0000ABCDu},
};

TEST_F(TextureTest, SixteenBitFormatsTwiddledAndNot) {
    for (const SixteenBitCase& c : kSixteenBit) {
        for (const bool linear : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (linear ? " non-twiddled" : " twiddled"));
            const std::uint32_t address = kBase + (linear ? 0x1000u : 0u) + c.tcwFormat * 0x2000u;
            put16(address + 2 * (linear ? 43u : 27u), c.raw);
            const Texture& t = get(format(c.tcwFormat) | (linear ? kLinear : 0u) | at(address), size(0, 0));
            EXPECT_EQ(t.width(), 8u);
            EXPECT_EQ(t.levels(), 1u);
            EXPECT_EQ(texel(t, 0, 3, 5), c.argb);
            EXPECT_EQ(texel(t, 0, 5, 3), c.tcwFormat == 1 ? 0xFF000000u : 0u); // zero: opaque black only in 565
        }
    }
}

TEST_F(TextureTest, RectangularTwiddledTexturesAreRowsOfSquares) {
    // 16x8: (9, 2) is in the second 8x8 square, at 64 + Morton(1, 2) = 70.
    put16(kBase + 2 * 70, 0xFFFFu);
    EXPECT_EQ(texel(get(format(0) | at(kBase), size(1, 0)), 0, 9, 2), 0xFFFFFFFFu);
    // 8x16: (2, 9) is in the second square too, at 64 + Morton(2, 1) = 73.
    put16(kBase + 0x1000 + 2 * 73, 0xFFFFu);
    const Texture& tall = get(format(0) | at(kBase + 0x1000), size(0, 1));
    EXPECT_EQ(tall.height(), 16u);
    EXPECT_EQ(texel(tall, 0, 2, 9), 0xFFFFFFFFu);
}

TEST_F(TextureTest, StridedTexturesTakeTheirRowLengthFromTextControl) {
    textControl = 1; // rows 32 texels apart
    put16(kBase + 2 * (2 * 32 + 5), 0x801Fu);
    const Texture& t = get(format(1) | kLinear | kStride | at(kBase), size(3, 0));
    EXPECT_EQ(t.width(), 64u);
    EXPECT_EQ(texel(t, 0, 5, 2), argbFrom565(0x801Fu));
    // With TEXT_CONTROL's stride 0, or without the stride bit, the rows are
    // the texture's width apart.
    textControl = 0;
    put16(kBase + 0x8000 + 2 * (2 * 64 + 5), 0x801Fu);
    EXPECT_EQ(texel(get(format(1) | kLinear | kStride | at(kBase + 0x8000), size(3, 0)), 0, 5, 2), argbFrom565(0x801Fu));
    textControl = 1;
    put16(kBase + 0x4000 + 2 * (2 * 64 + 5), 0x801Fu);
    EXPECT_EQ(texel(get(format(1) | kLinear | at(kBase + 0x4000), size(3, 0)), 0, 5, 2), argbFrom565(0x801Fu));
}

TEST_F(TextureTest, PaletteTexturesInEveryPaletteFormat) {
    // 4 bpp, palette selector 3 (entries 48..63): texel (1, 0) is index 2,
    // the low nibble of byte 1; (0, 1) is index 1, byte 0's high nibble.
    put8(kBase + 1, 0x07);
    put8(kBase, 0x90);
    const std::uint32_t pal4 = format(5) | (3u << 21) | at(kBase);
    // 8 bpp, selector 2 (entries 512..767): texel (3, 5) is byte 27.
    put8(kBase + 0x1000 + 27, 0x41);
    const std::uint32_t pal8 = format(6) | (2u << 25) | at(kBase + 0x1000);
    struct Case {
        std::uint32_t control, entry, argb;
    };
    const Case cases[] = {{0, 0x801Fu, 0xFF0000FFu}, {1, 0x07E0u, 0xFF00FF00u}, {2, 0x8F00u, 0x88FF0000u},
                          {3, 0x12345678u, 0x12345678u}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        paletteControl = c.control;
        palette.fill(0);
        palette[48 + 7] = c.entry;
        palette[48 + 9] = c.entry;
        palette[512 + 0x41] = c.entry;
        const Texture& four = get(pal4, size(0, 0));
        EXPECT_EQ(texel(four, 0, 1, 0), c.argb);
        EXPECT_EQ(texel(four, 0, 0, 1), c.argb);
        EXPECT_EQ(texel(four, 0, 0, 0), argbFromPaletteEntry(0, c.control));
        EXPECT_EQ(texel(get(pal8, size(0, 0)), 0, 3, 5), c.argb);
    }
}

TEST_F(TextureTest, Yuv422PairsShareTheirChroma) {
    // A pair is U and the left Y, then V and the right Y; twiddled, the
    // right texel of (0, 0) is index 2.
    for (const bool linear : {false, true}) {
        SCOPED_TRACE(linear);
        const std::uint32_t address = kBase + (linear ? 0x1000u : 0u);
        put16(address, 0x1080u);                      // Y0 0x10, U 128
        put16(address + (linear ? 2u : 4u), 0xEB80u); // Y1 0xEB, V 128
        put16(address + (linear ? 4u : 16u), 0x8080u); // (2, 0): Y 128, U 128
        put16(address + (linear ? 6u : 20u), 0x80FFu); // (3, 0): Y 128, V 255
        const Texture& t = get(format(3) | (linear ? kLinear : 0u) | at(address), size(0, 0));
        EXPECT_EQ(texel(t, 0, 0, 0), 0xFF101010u);
        EXPECT_EQ(texel(t, 0, 1, 0), 0xFFEBEBEBu);
        EXPECT_EQ(texel(t, 0, 2, 0), 0xFFFF2980u); // R saturates; G = 128 - 0.6875 * 127
    }
}

TEST_F(TextureTest, VqTexturesLookTheirBlocksUpInTheCodebook) {
    // Codebook entry 5: (0,0), (0,1), (1,0), (1,1) in twiddled order.
    const std::uint32_t entry[] = {0xF800u, 0x07E0u, 0x001Fu, 0xFFFFu};
    for (unsigned i = 0; i < 4; ++i) put16(kBase + 5 * 8 + 2 * i, entry[i]);
    // The block at (2, 0) starts at texel index 8: index byte 2.
    put8(kBase + kVqCodebookBytes + 2, 5);
    const Texture& t = get(format(1) | kVqBit | at(kBase), size(0, 0));
    EXPECT_EQ(texel(t, 0, 2, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(t, 0, 2, 1), 0xFF00FF00u);
    EXPECT_EQ(texel(t, 0, 3, 0), 0xFF0000FFu);
    EXPECT_EQ(texel(t, 0, 3, 1), 0xFFFFFFFFu);
    EXPECT_EQ(texel(t, 0, 0, 0), 0xFF000000u); // code 0, all zero

    // Non-twiddled, an entry is 4 texels of a row: byte 3 covers (4..7, 1).
    put8(kBase + 0x1000 + kVqCodebookBytes + 3, 6);
    for (unsigned i = 0; i < 4; ++i) put16(kBase + 0x1000 + 6 * 8 + 2 * i, entry[i]);
    const Texture& rows = get(format(1) | kVqBit | kLinear | at(kBase + 0x1000), size(0, 0));
    EXPECT_EQ(texel(rows, 0, 4, 1), 0xFFFF0000u);
    EXPECT_EQ(texel(rows, 0, 5, 1), 0xFF00FF00u);
    EXPECT_EQ(texel(rows, 0, 7, 1), 0xFFFFFFFFu);
    EXPECT_EQ(texel(rows, 0, 3, 1), 0xFF000000u);

    // With 8 bpp palette texels an entry holds 8 of them: byte 1 covers
    // indices 8 to 15, (2, 0) to (3, 3).
    paletteControl = 3;
    for (unsigned i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i;
    for (unsigned i = 0; i < 8; ++i) put8(kBase + 0x2000 + 7 * 8 + i, 0x30 + i);
    put8(kBase + 0x2000 + kVqCodebookBytes + 1, 7);
    const Texture& pal = get(format(6) | kVqBit | at(kBase + 0x2000), size(0, 0));
    EXPECT_EQ(texel(pal, 0, 2, 0), 0xFF000030u);
    EXPECT_EQ(texel(pal, 0, 3, 3), 0xFF000037u);
    EXPECT_EQ(textureLayout(format(6) | kVqBit | at(kBase), size(0, 0), 0).bytes, kVqCodebookBytes + 8);
}

// Mipmapped 8x8 textures: where each level's first texel lies.
struct MipCase {
    const char* name;
    std::uint32_t tcw;
    unsigned bits;                 ///< per texel; 0 for VQ
    std::array<std::uint32_t, 4> at; ///< byte of (0, 0) in levels 1x1, 2x2, 4x4, 8x8
};

TEST_F(TextureTest, MipLevelsLieSmallestFirstAtTheChipsOffsets) {
    const MipCase cases[] = {
        {"16 bpp", format(1), 16, {6, 8, 16, 48}},
        {"8 bpp", format(6), 8, {3, 4, 8, 24}},
        {"4 bpp (1x1 in the high nibble)", format(5), 4, {1, 2, 4, 12}},
        {"bit 26 selects a palette, not the scan order", format(6) | kLinear, 8, {3, 4, 8, 24}},
    };
    paletteControl = 3;
    for (unsigned i = 0; i < 1024; ++i) palette[i] = 0xFF000000u | (i & 0xFFu);
    for (const MipCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::fill(vram.bytes() + kBase, vram.bytes() + kBase + 0x100, 0);
        vram.touch(kBase, 0x100);
        for (unsigned level = 0; level < 4; ++level) {
            const std::uint32_t value = 9 + level;
            if (c.bits == 16) put16(kBase + c.at[level], value);
            if (c.bits == 8) put8(kBase + c.at[level], value);
            if (c.bits == 4) put8(kBase + c.at[level], level == 0 ? value << 4 : value);
        }
        const Texture& t = get(kMip | c.tcw | at(kBase), size(0, 2)); // V size ignored: square
        ASSERT_EQ(t.levels(), 4u);
        EXPECT_EQ(t.height(), 8u);
        for (unsigned level = 0; level < 4; ++level) {
            SCOPED_TRACE(level);
            const std::uint32_t value = 9 + (3 - level);
            const std::uint32_t expected = c.bits == 16 ? argbFrom565(value) : 0xFF000000u | value;
            EXPECT_EQ(texel(t, level, 0, 0), expected);
        }
    }
}

TEST_F(TextureTest, AYuvTexturesOneTexelLevelReadsAsRgb565) {
    put16(kBase + 6, 0xF800u);
    put16(kBase + 8, 0x8080u); // the 2x2 level: a grey pair
    put16(kBase + 12, 0x8080u);
    const Texture& t = get(kMip | format(3) | at(kBase), size(0, 0));
    EXPECT_EQ(texel(t, 3, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(texel(t, 2, 0, 0), 0xFF808080u);
    EXPECT_EQ(texel(t, 2, 1, 0), 0xFF808080u);
}

TEST_F(TextureTest, VqMipLevelsIndexFromTheCodebooksEnd) {
    // 8x8: the 1x1 level is texel 3 of the block index byte 0 names, the
    // 2x2 level byte 1, the 4x4 bytes 2-5, the 8x8 bytes 6-21.
    for (unsigned code = 1; code < 5; ++code) {
        for (unsigned i = 0; i < 4; ++i) put16(kBase + code * 8 + 2 * i, code * 0x100u + i);
    }
    put8(kBase + kVqCodebookBytes + 0, 1);
    put8(kBase + kVqCodebookBytes + 1, 2);
    put8(kBase + kVqCodebookBytes + 2, 3);
    put8(kBase + kVqCodebookBytes + 6, 4);
    const Texture& t = get(kMip | kVqBit | format(4) | at(kBase), size(0, 0));
    ASSERT_EQ(t.levels(), 4u);
    EXPECT_EQ(texel(t, 3, 0, 0), 0x0103u);
    EXPECT_EQ(texel(t, 2, 0, 1), 0x0201u);
    EXPECT_EQ(texel(t, 1, 1, 1), 0x0303u);
    EXPECT_EQ(texel(t, 0, 1, 0), 0x0402u);
}

TEST_F(TextureTest, LayoutSpansTheBytesReadAndWrapsPastVideoRam) {
    EXPECT_EQ(textureLayout(format(1) | at(kBase), size(0, 0), 0).bytes, 128u);
    EXPECT_EQ(textureLayout(kMip | format(1) | at(kBase), size(0, 0), 0).bytes, 176u); // (0x18 + 64) * 2
    EXPECT_EQ(textureLayout(kVqBit | format(1) | at(kBase), size(1, 1), 0).bytes, 2048u + 64u);
    EXPECT_EQ(textureLayout(format(5) | at(kBase), size(0, 0), 0).bytes, 32u);
    EXPECT_EQ(textureLayout(kMip | format(1) | kLinear | at(kBase), size(0, 1), 0).levels, 1u); // no mip levels
    EXPECT_EQ(textureLayout(kMip | kVqBit | format(1) | kLinear | at(kBase), size(0, 1), 0).levels, 4u);
    EXPECT_TRUE(textureLayout(kMip | kVqBit | format(1) | kLinear | at(kBase), size(0, 1), 0).twiddled);
    EXPECT_EQ(textureLayout(format(1) | kLinear | kStride | at(kBase), size(5, 0), 20).bytes, (7 * 640 + 256) * 2u);

    std::vector<std::string> lines;
    cache.setLog([&lines](const std::string& line) { lines.push_back(line); });
    // 0xFFFFF8 is past the 8 MiB: it reads 0x7FFFF8, then wraps to 0.
    put16(0x7FFFF8, 0x001Fu);
    put16(0, 0x07E0u);
    const Texture& t = get(format(1) | 0x1FFFFFu, size(0, 0));
    EXPECT_EQ(texel(t, 0, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(texel(t, 0, 0, 1), 0xFF000000u);
    EXPECT_EQ(texel(t, 0, 0, 2), 0xFF00FF00u); // index 4: the wrapped byte 0
    get(format(2) | 0x1FFFFFu, size(0, 0));
    EXPECT_EQ(lines.size(), 1u);
}

// The cache: fresh until video RAM under a texture or its palette entries change.
TEST_F(TextureTest, WritesThroughEveryPathMakeATextureStale) {
    const std::uint32_t tcw = format(1) | kLinear | at(kBase);
    const Texture& t = get(tcw, size(0, 0));
    EXPECT_EQ(texel(t, 0, 1, 0), 0xFF000000u);

    vram.write64Path(kBase + 2, 2, 0xF800u);
    EXPECT_EQ(&get(tcw, size(0, 0)), &t);
    EXPECT_EQ(texel(t, 0, 1, 0), 0xFFFF0000u);

    vram.write32Path(vram32From64(kBase + 2), 2, 0x07E0u);
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 1, 0), 0xFF00FF00u);

    // Through bytes() it is seen only once touched.
    vram.bytes()[kBase + 2] = 0x1F;
    vram.bytes()[kBase + 3] = 0x00;
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 1, 0), 0xFF00FF00u);
    vram.touch(kBase + 2, 2);
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 1, 0), 0xFF0000FFu);

    // A write to another page leaves it alone; a texture across pages sees the second.
    vram.bytes()[kBase + 2] = 0;
    vram.write64Path(kBase + 0x1000, 2, 0);
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 1, 0), 0xFF0000FFu);
    const std::uint32_t wide = format(1) | kLinear | at(kBase + 0x2000);
    get(wide, size(7, 7)); // 2 MiB over 512 pages
    vram.write64Path(kBase + 0x2000 + 1023 * 2048 + 2, 2, 0xFFFFu);
    EXPECT_EQ(texel(get(wide, size(7, 7)), 0, 1, 1023), 0xFFFFFFFFu);
}

TEST_F(TextureTest, PaletteChangesMakeAPaletteTextureStale) {
    const std::uint32_t tcw = format(5) | (1u << 21) | at(kBase); // entries 16..31
    paletteControl = 3;
    palette[16] = 0x11111111u;
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 0, 0), 0x11111111u);
    palette[16] = 0x22222222u;
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 0, 0), 0x22222222u);
    palette[0] = 0x33333333u; // not one of its entries
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 0, 0), 0x22222222u);
    paletteControl = 1;
    EXPECT_EQ(texel(get(tcw, size(0, 0)), 0, 0, 0), argbFrom565(0x2222u));
}

TEST(TextureRegistersTest, ComeFromTheGraphicsChipsRegisters) {
    RegisterFile pvr(0x2000);
    pvr.setWord(0x0E4, 20);
    pvr.setWord(0x108, 3);
    pvr.setWord(0x1000, 0x11223344u);
    pvr.setWord(0x1FFC, 0x55667788u);
    std::array<std::uint32_t, 1024> palette{};
    const TextureRegisters r = textureRegistersOf(pvr, palette);
    EXPECT_EQ(r.textControl, 20u);
    EXPECT_EQ(r.paletteControl, 3u);
    EXPECT_EQ(r.palette, palette.data());
    EXPECT_EQ(palette[0], 0x11223344u);
    EXPECT_EQ(palette[1023], 0x55667788u);
}

TEST_F(TextureTest, DecodedBytesStayBoundedAndTheCurrentRenderKeepsItsTextures) {
    const auto big = [](unsigned n) { return format(1) | at(n * 0x1000u); }; // 1024x1024, 4 MiB decoded
    for (unsigned i = 0; i < 40; ++i) get(big(i), size(7, 7));
    EXPECT_LE(cache.bytesHeld(), TextureCache::kByteBudget);

    put16(0x300000, 0xF800u);
    cache.beginRender();
    const Texture& first = get(big(0x300), size(7, 7));
    for (unsigned i = 0; i < 30; ++i) get(big(0x400 + i), size(7, 7));
    EXPECT_GT(cache.bytesHeld(), TextureCache::kByteBudget); // all of this render's, kept
    EXPECT_EQ(texel(first, 0, 0, 0), 0xFFFF0000u);
    cache.beginRender();
    get(big(0x500), size(7, 7));
    EXPECT_LE(cache.bytesHeld(), TextureCache::kByteBudget);
    cache.clear();
    EXPECT_EQ(cache.bytesHeld(), 0u);
}

// The sampler.
class SamplerTest : public TextureTest {
protected:
    /// An 8x8 RGB565 texture whose texel (x, y) has red 8x and blue 8y in 5 bits' worth.
    const Texture& ramp() {
        for (unsigned y = 0; y < 8; ++y) {
            for (unsigned x = 0; x < 8; ++x) put16(kBase + 2 * (y * 8 + x), ((x * 4) << 11) | (y * 4));
        }
        return get(format(1) | kLinear | at(kBase), size(0, 0));
    }
    static std::uint32_t red(std::uint32_t argb) { return (argb >> 16) & 0xFFu; }
    static std::uint32_t blue(std::uint32_t argb) { return argb & 0xFFu; }
    static constexpr std::uint32_t kBilinear = 1u << kTspFilterShift;
    static constexpr std::uint32_t kTrilinear = 2u << kTspFilterShift;
};

TEST_F(SamplerTest, PointAndBilinearAtKnownCoordinates) {
    const Texture& t = ramp();
    const float centre = 1.0f / 16;
    EXPECT_EQ(cache.sample(t, 3 * 0.125f + centre, 5 * 0.125f + centre, 0, 0), texel(t, 0, 3, 5));
    EXPECT_EQ(cache.sample(t, 3 * 0.125f + 0.12f, 5 * 0.125f, 0, 0), texel(t, 0, 3, 5));
    // At a texel centre bilinear is that texel; half way, the mean of two.
    EXPECT_EQ(cache.sample(t, 3 * 0.125f + centre, 5 * 0.125f + centre, 0, kBilinear), texel(t, 0, 3, 5));
    const std::uint32_t between = cache.sample(t, 4 * 0.125f, 5 * 0.125f + centre, 0, kBilinear);
    EXPECT_NEAR(red(between), (red(texel(t, 0, 3, 5)) + red(texel(t, 0, 4, 5))) / 2.0, 1.0);
    EXPECT_EQ(blue(between), blue(texel(t, 0, 3, 5)));
}

struct WrapCase {
    const char* name;
    std::uint32_t tsp;
    float u;
    unsigned x; ///< the texel column read
};

TEST_F(SamplerTest, ClampFlipAndRepeatPerAxis) {
    const Texture& t = ramp();
    const WrapCase cases[] = {
        {"repeat", 0, 1.0f + 2 * 0.125f + 0.01f, 2},
        {"repeat below 0", 0, -0.125f + 0.01f, 7},
        {"clamp", kTspClampU, 1.7f, 7},
        {"clamp below 0", kTspClampU, -0.3f, 0},
        {"flip", kTspFlipU, 1.0f + 2 * 0.125f + 0.01f, 5},
        {"flip twice is repeat", kTspFlipU, 2.0f + 2 * 0.125f + 0.01f, 2},
        {"clamp wins over flip", kTspClampU | kTspFlipU, 1.3f, 7},
        {"V's bits leave U alone", kTspClampV | kTspFlipV, 1.0f + 2 * 0.125f + 0.01f, 2},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cache.sample(t, c.u, 0.3f, 0, c.tsp), texel(t, 0, c.x, 2));
    }
    EXPECT_EQ(cache.sample(t, 0.3f, 1.7f, 0, kTspClampV), texel(t, 0, 2, 7));
    // Bilinear at the edge: clamped it stays on the last texel, repeated it blends with the first.
    EXPECT_EQ(cache.sample(t, 1.0f, 0.0625f, 0, kBilinear | kTspClampU), texel(t, 0, 7, 0));
    EXPECT_NEAR(red(cache.sample(t, 1.0f, 0.0625f, 0, kBilinear)), red(texel(t, 0, 7, 0)) / 2.0, 1.0);
}

TEST_F(SamplerTest, MipLevelFromLodAndDAdjust) {
    // Each level of an 8x8 mipmapped RGB565 texture one colour.
    const std::uint32_t colours[] = {0x001Fu, 0x07E0u, 0xF800u, 0xFFFFu}; // 1x1 .. 8x8
    const std::uint32_t starts[] = {3, 4, 8, 24};
    for (unsigned n = 0; n < 4; ++n) {
        for (unsigned i = 0; i < (1u << (2 * n)); ++i) put16(kBase + 2 * (starts[n] + i), colours[n]);
    }
    const Texture& t = get(kMip | format(1) | at(kBase), size(0, 0));
    const auto level = [&](float lod, std::uint32_t tsp) { return mipLevelFor(static_cast<const DecodedTexture&>(t), lod, tsp); };
    const std::uint32_t normal = 4u << kTspDAdjustShift; // 1.0
    EXPECT_EQ(level(-3, normal), 0u);
    EXPECT_EQ(level(0.4f, normal), 0u);
    EXPECT_EQ(level(0.6f, normal), 1u);
    EXPECT_EQ(level(2, normal), 2u);
    EXPECT_EQ(level(9, normal), 3u);
    EXPECT_EQ(level(0, 8u << kTspDAdjustShift), 1u); // x2: one level smaller
    EXPECT_EQ(level(2, 1u << kTspDAdjustShift), 0u); // x1/4: two levels larger
    EXPECT_EQ(level(1, 0), 1u);                      // 0 reads as 1.0
    EXPECT_EQ(cache.sample(t, 0.5f, 0.5f, 2, normal), argbFrom565(colours[1]));
    // Trilinear half way between the 8x8 and the 4x4 level.
    const std::uint32_t mixed = cache.sample(t, 0.5f, 0.5f, 0.5f, normal | kTrilinear);
    EXPECT_EQ(red(mixed), 0xFFu); // white over red
    EXPECT_NEAR(blue(mixed), 0xFF / 2.0, 1.0);
    EXPECT_NEAR((mixed >> 8) & 0xFFu, 0xFF / 2.0, 1.0);
}

TEST_F(SamplerTest, BumpMapsSampleTheirRawTexelUnfiltered) {
    put16(kBase, 0x1234u);
    put16(kBase + 4, 0xFEDCu); // (1, 0)
    const Texture& t = get(format(4) | at(kBase), size(0, 0));
    EXPECT_EQ(cache.sample(t, 1.0f / 8, 0.0f, 0, kBilinear), 0xFEDCu);
    EXPECT_EQ(cache.sample(t, 0.01f, 0.01f, 0, kBilinear), 0x1234u);
}

} // namespace
} // namespace dm::dreamcast

/*
 * Renders small scenes and compares single framebuffer pixels with exact ARGB values. A test
 * stores polygon parameters in a Scene's video RAM, puts the addresses it gets back into object
 * list entries, sets registers, calls render() and reads the result through pixel(); complaints
 * collect in the scene's logged. Parameters come before the list that refers to them, and
 * registers before render(). The picture is 64x64 pixels in four tiles of 32x32, so many sample
 * points lie on either side of x or y = 32. Blending, the fog table and pixel packing are also
 * tested by direct calls, without a scene.
 */
#include "render_scene.hpp"

#include "dreamcast/pvr/fog.hpp"
#include "dreamcast/pvr/framebuffer_writer.hpp"
#include "dreamcast/pvr/tsp.hpp"

#include <gtest/gtest.h>

#include <array>

namespace dm::dreamcast {
namespace {

using test::ispWord;
using test::kAlphaTsp;
using test::kAlways;
using test::kGreater;
using test::kOpaqueTsp;
using test::Scene;
using test::tspWord;

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
// Opaque and not zero, so a pixel that got the background differs from one that was not written at
// all, which the clipping and scaling tests expect to read as 0.
constexpr std::uint32_t kBackground = 0xFF000040u;

TEST(Render, BackgroundFillsEveryTileWhereNothingIsDrawn) {
    Scene s;
    s.render();
    for (unsigned y : {0u, 31u, 32u, 63u})
        for (unsigned x : {0u, 33u, 63u}) EXPECT_EQ(s.pixel(x, y), kBackground) << x << "," << y;
    EXPECT_TRUE(s.logged.empty());
}

TEST(Render, OpaqueRectangleCoversExactlyItsPixelsAcrossTiles) {
    Scene s;
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x runs
    // from 10 to 39 and y from 20 to 49. Neighbouring rectangles that share an edge therefore
    // neither overlap nor leave a gap.
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 10, 20, 40, 50, 0.5f, kRed))});
    s.render();
    EXPECT_EQ(s.pixel(10, 20), kRed);
    EXPECT_EQ(s.pixel(39, 49), kRed);
    EXPECT_EQ(s.pixel(35, 33), kRed); // in the next tile over and down
    EXPECT_EQ(s.pixel(9, 20), kBackground);
    EXPECT_EQ(s.pixel(40, 20), kBackground);
    EXPECT_EQ(s.pixel(10, 19), kBackground);
    EXPECT_EQ(s.pixel(10, 50), kBackground);
}

struct DepthCase {
    // The depth compare mode of the second rectangle's ISP word, 0 to 7.
    unsigned mode;
    float z; ///< of the second rectangle; the first is at 0.5
    bool secondShows;
};

class RenderDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(RenderDepth, ComparesOneOverWAsTheIspWordSays) {
    const DepthCase c = GetParam();
    Scene s;
    // Drawn with "always", so that depth 0.5 is in place whatever the background's depth is. Only
    // the second rectangle's comparison can then decide the colour.
    const std::uint32_t first = s.rect(ispWord(kAlways), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kRed);
    const std::uint32_t second = s.rect(ispWord(c.mode), kOpaqueTsp, 0, 0, 32, 32, c.z, kGreen);
    s.list(Scene::Opaque, {Scene::strip(first), Scene::strip(second)});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), c.secondShows ? kGreen : kRed);
}

// Depth is 1/w, so a greater value is nearer. Modes other than 0 and 7 have one case that passes
// and one that fails, with 0.5 as the equal depth: mode 6 (greater or equal) shows at 0.5 but not
// at 0.25, and mode 4 (greater) shows at 0.75 but not at 0.5.
INSTANTIATE_TEST_SUITE_P(Modes, RenderDepth,
                         ::testing::Values(DepthCase{0, 0.9f, false}, DepthCase{1, 0.25f, true},
                                           DepthCase{1, 0.5f, false}, DepthCase{2, 0.5f, true},
                                           DepthCase{2, 0.75f, false}, DepthCase{3, 0.5f, true},
                                           DepthCase{3, 0.75f, false}, DepthCase{4, 0.75f, true},
                                           DepthCase{4, 0.5f, false}, DepthCase{5, 0.5f, false},
                                           DepthCase{5, 0.25f, true}, DepthCase{6, 0.5f, true},
                                           DepthCase{6, 0.25f, false}, DepthCase{7, 0.1f, true}));

TEST(Render, DepthWriteDisabledLeavesTheDepthForLaterPolygons) {
    Scene s;
    // Bit 26 turns the depth write off. The red one is drawn at 0.9 but leaves the background's
    // depth in place, so the green one at 0.5 still passes "greater" and covers it. With the write
    // on, red would stay.
    const std::uint32_t near = s.rect(ispWord(kGreater) | (1u << 26), kOpaqueTsp, 0, 0, 32, 32, 0.9f, kRed);
    const std::uint32_t far = s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kGreen);
    s.list(Scene::Opaque, {Scene::strip(near), Scene::strip(far)});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kGreen);
}

TEST(Render, BackgroundDepthHidesPolygonsBehindIt) {
    Scene s;
    // The register holds the bits of a float. At 0.6 the background hides the rectangle at 0.5 and
    // lies behind the one at 0.7.
    s.r.ispBackgndD = std::bit_cast<std::uint32_t>(0.6f);
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 16, 16, 0.5f, kRed)),
                           Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 16, 0, 32, 16, 0.7f, kGreen))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kBackground);
    EXPECT_EQ(s.pixel(20, 5), kGreen);
}

// Mode 0 culls nothing, mode 1 drops triangles smaller than cullValue, mode 2 also drops
// counter-clockwise ones and mode 3 clockwise ones.
struct CullCase {
    unsigned mode;
    bool clockwise; ///< on the screen, y down
    float cullValue;
    bool drawn;
};

class RenderCull : public ::testing::TestWithParam<CullCase> {};

TEST_P(RenderCull, CullsByWindingAndSize) {
    const CullCase c = GetParam();
    Scene s;
    s.r.fpuCullVal = std::bit_cast<std::uint32_t>(c.cullValue);
    // Right angled, with both short sides 28 long: the area is 392 and twice the area 784. Both
    // lie between the cull values 100 and 1000 used for mode 1. With y down, a, b, d runs
    // clockwise; swapping the last two vertices turns the winding but covers the same pixels.
    const test::V a{2, 2, 0.5f, kRed}, b{30, 2, 0.5f, kRed}, d{2, 30, 0.5f, kRed};
    const std::uint32_t p = c.clockwise ? s.polygon(ispWord(kGreater, c.mode), kOpaqueTsp, {a, b, d})
                                        : s.polygon(ispWord(kGreater, c.mode), kOpaqueTsp, {a, d, b});
    s.list(Scene::Opaque, {Scene::triangles(p, 1)});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), c.drawn ? kRed : kBackground);
}

INSTANTIATE_TEST_SUITE_P(Modes, RenderCull,
                         ::testing::Values(CullCase{0, true, 0, true}, CullCase{0, false, 1e6f, true},
                                           CullCase{1, true, 1000.0f, false}, CullCase{1, false, 100.0f, true},
                                           CullCase{2, true, 0, true}, CullCase{2, false, 0, false},
                                           CullCase{3, true, 0, false}, CullCase{3, false, 0, true}));

TEST(Render, StripTrianglesAlternateWindingAndTheMaskPicksThem) {
    Scene s;
    // Both triangles of a strip face the same way for culling.
    const std::uint32_t p = s.rect(ispWord(kGreater, 2), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kRed);
    // The mask has a bit for each triangle of the strip: 0x20 is the first (upper left) and 0x10
    // the second (lower right). The points (34, 2) and (62, 30) lie on either side of the diagonal
    // between them.
    const std::uint32_t q = s.rect(ispWord(kGreater), kOpaqueTsp, 32, 0, 64, 32, 0.5f, kGreen);
    s.list(Scene::Opaque, {Scene::strip(p), Scene::strip(q, 0x10)}); // only q's second triangle
    s.render();
    // These two points lie in different triangles of p. The raw vertex order turns round from one
    // triangle to the next, so without allowing for that, mode 2 would drop one of the two.
    EXPECT_EQ(s.pixel(2, 2), kRed);
    EXPECT_EQ(s.pixel(29, 29), kRed);
    EXPECT_EQ(s.pixel(34, 2), kBackground); // q's first triangle, masked off
    EXPECT_EQ(s.pixel(62, 30), kGreen);
}

TEST(Render, FlatTakesTheLastVertexColourAndGouraudInterpolates) {
    for (bool gouraud : {false, true}) {
        Scene s;
        // Three corners of different colours: flat shading must give the last one, blue, even next
        // to the black first vertex.
        const std::uint32_t p = s.polygon(ispWord(kGreater, 0, gouraud), kOpaqueTsp,
                                          {{0, 0, 1, 0xFF000000u}, {64, 0, 1, 0xFFFF0000u}, {0, 64, 1, 0xFF0000FFu}});
        s.list(Scene::Opaque, {Scene::triangles(p, 1)});
        s.render();
        if (!gouraud) {
            EXPECT_EQ(s.pixel(1, 1), kBlue);
            EXPECT_EQ(s.pixel(40, 10), kBlue);
        } else {
            // Colours are taken at the pixel's corner, not its centre: 255 * 32 / 64 = 127.5,
            // rounded to 0x80. Half a pixel further on, red would be 0x81 and some blue would
            // show. Below, 255 * 48 / 64 = 191.25 gives 0xBF.
            EXPECT_EQ(s.pixel(32, 0), 0xFF800000u); // red halfway along the top edge
            EXPECT_EQ(s.pixel(0, 48), 0xFF0000BFu); // blue three quarters down the left one
        }
    }
}

TEST(Render, GouraudColoursFollowPerspective) {
    Scene s;
    // The left edge is four times nearer than the right: half way across the
    // screen is a fifth of the way across the polygon.
    const std::uint32_t p = s.polygon(ispWord(kAlways), kOpaqueTsp,
                                      {{0, 0, 1.0f, 0xFF000000u}, {64, 0, 0.25f, 0xFFFF0000u},
                                       {0, 64, 1.0f, 0xFF000000u}, {64, 64, 0.25f, 0xFFFF0000u}});
    s.list(Scene::Opaque, {Scene::strip(p)});
    s.render();
    // Colour times 1/w and 1/w itself are what run linearly across the screen. Half way across
    // they are 255 * 0.25 / 2 = 31.875 and (1 + 0.25) / 2 = 0.625, and their quotient is 51.
    // Without perspective it would be about 128, far outside the tolerance.
    const int red = static_cast<int>((s.pixel(32, 10) >> 16) & 0xFF);
    EXPECT_NEAR(red, 51, 3);
}

// The source and destination factor numbers of a TSP word, then the colours as ARGB.
struct BlendCase {
    unsigned src, dst;
    std::uint32_t source, destination, expected;
};

class RenderBlend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(RenderBlend, FollowsTheEightBitRule) {
    const BlendCase c = GetParam();
    // Calls the blend function directly, so depth, lists and packing play no part. Each channel is
    // multiplied by its factor and shifted right by 8, then the two products are added and held at
    // 255.
    EXPECT_EQ(blendPixel(tspWord(c.src, c.dst), c.source, c.destination), c.expected);
}

// A factor of 255 counts as 256, but a colour of 255 does not, so the two products of the same
// colours differ. With green 0x80 in the source and 0xFF in the destination, source times
// destination is 0x80 * 256 >> 8 = 0x80, while destination times source is 0xFF * 0x80 >> 8 =
// 0x7F.
INSTANTIATE_TEST_SUITE_P(
    Factors, RenderBlend,
    ::testing::Values(BlendCase{1, 0, 0x80102030u, 0xFFFFFFFFu, 0x80102030u},  // one, zero
                      BlendCase{0, 1, 0x80102030u, 0x40506070u, 0x40506070u},  // zero, one
                      BlendCase{1, 1, 0x80F01020u, 0x40405060u, 0xC0FF6080u},  // saturates
                      BlendCase{4, 5, 0x80FF0000u, 0xFF0000FFu, 0xBE7F007Eu},  // alpha 128: 127 and 126
                      BlendCase{4, 5, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u},  // 255 counts as 256
                      BlendCase{2, 0, 0xFF808080u, 0xFF40FF00u, 0xFF208000u},  // source times destination
                      BlendCase{0, 2, 0xFF808080u, 0xFF40FF00u, 0xFF207F00u},  // destination times source
                      BlendCase{3, 0, 0xFF808080u, 0x00FF0040u, 0xFF00805Fu},  // inverse other colour
                      BlendCase{6, 7, 0x40FF0000u, 0x400000FFu, 0x3F3F00BEu},  // destination alpha
                      BlendCase{5, 4, 0x00FF0000u, 0xFF00FF00u, 0x00FF0000u})); // inverse source alpha, both ways

TEST(Render, TranslucentBlendsOverWhatIsBelow) {
    Scene s;
    s.list(Scene::Translucent, {Scene::strip(s.rect(ispWord(kGreater), kAlphaTsp, 0, 0, 32, 32, 0.5f, 0x80FF0000u))});
    s.render();
    // (255 * 128 >> 8) red over the background's blue 0x40 times 127; the
    // alpha blends the same way: 128 * 128 >> 8 + 255 * 127 >> 8.
    EXPECT_EQ(s.pixel(5, 5), 0xBE7F001Fu);
}

TEST(Render, TranslucentLayersAreSortedFarToNearUnlessPreSorted) {
    for (bool preSort : {false, true}) {
        Scene s;
        // Without depth writes, so that the list order alone decides when pre-sorted.
        const std::uint32_t noWrite = ispWord(kGreater) | (1u << 26);
        const std::uint32_t nearRed = s.rect(noWrite, kAlphaTsp, 0, 0, 32, 32, 0.8f, 0x80FF0000u);
        const std::uint32_t farGreen = s.rect(noWrite, kAlphaTsp, 0, 0, 32, 32, 0.4f, 0x8000FF00u);
        s.list(Scene::Translucent, {Scene::strip(nearRed), Scene::strip(farGreen)});
        // Bit 0 selects list order instead of sorting by depth.
        if (preSort) s.r.ispFeedCfg = 1;
        s.render();
        // Whichever layer comes last has 255 * 128 >> 8 = 127 in its channel, and the one below is
        // left with 127 * 127 >> 8 = 63. The comparisons below tell the two orders apart without
        // depending on these exact values.
        const std::uint32_t p = s.pixel(5, 5);
        const unsigned red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF;
        if (preSort) EXPECT_GT(green, red) << std::hex << p; // drawn in list order: green last
        else EXPECT_GT(red, green) << std::hex << p;         // the near red on top
    }
}

TEST(Render, TranslucentBehindOpaqueIsHidden) {
    Scene s;
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kGreen))});
    // Translucent polygons are tested against the depth the opaque list left, 0.5: the left one at
    // 0.3 is hidden, the right one at 0.7 blends. Green is then 255 * 127 >> 8 = 0x7E.
    s.list(Scene::Translucent, {Scene::strip(s.rect(ispWord(kGreater), kAlphaTsp, 0, 0, 16, 32, 0.3f, 0x80FF0000u)),
                                Scene::strip(s.rect(ispWord(kGreater), kAlphaTsp, 16, 0, 32, 32, 0.7f, 0x80FF0000u))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kGreen);
    EXPECT_EQ(s.pixel(20, 5), 0xBE7F7E00u);
}

TEST(Render, PunchThroughKeepsPixelsWithAlphaAtLeastTheReference) {
    Scene s;
    // The comparison includes the reference: alpha 0x80 is kept and 0x7F is dropped. A dropped
    // pixel leaves what was below, here the background, and a kept one brings its own alpha along
    // into the framebuffer.
    s.r.ptAlphaRef = 0x80;
    s.list(Scene::PunchThrough,
           {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 16, 32, 0.5f, 0x7FFF0000u)),
            Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 16, 0, 32, 32, 0.5f, 0x80FF0000u))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kBackground);
    EXPECT_EQ(s.pixel(20, 5), 0x80FF0000u);
}

TEST(Render, PunchThroughBlendsWithTheShadedOpaquePixels) {
    Scene s;
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 32, 0.5f, 0xFF808080u))});
    // Its colour times the colour below, as KOS's bump map example draws its bricks.
    s.list(Scene::PunchThrough,
           {Scene::strip(s.rect(ispWord(kGreater), tspWord(2, 0), 0, 0, 16, 32, 0.5f, 0xFFFF8040u)), // at the same depth
            Scene::strip(s.rect(ispWord(kAlways), tspWord(1, 0), 16, 0, 32, 32, 0.25f, kGreen))}); // behind
    s.render();
    // The polygon asks for "greater" at an equal depth and is drawn all the same; the next one
    // asks for "always" from behind and is hidden. So in this list the mode in the ISP word does
    // not decide, and an equal depth passes. Red is 0xFF * 0x80 >> 8 = 0x7F, green 0x80 * 0x80 >>
    // 8 = 0x40.
    EXPECT_EQ(s.pixel(5, 5), 0xFF7F4020u);
    EXPECT_EQ(s.pixel(20, 5), 0xFF808080u);
}

/// A modifier volume over the left half of the first tile: a face in front
/// of z = 0.5 and one behind.
void leftHalfVolume(Scene& s, unsigned closing) {
    // The mode sits in the top three bits of a modifier's ISP word: 0 for a face within a volume,
    // 1 to close it as an inclusion volume, 2 as an exclusion volume.
    auto face = [&](float z, unsigned mode) {
        return s.polygon(mode << 29, 0, {{0, 0, z, 0}, {16, 0, z, 0}, {0, 32, z, 0}, {16, 32, z, 0}});
    };
    // The closing mode may only be on the volume's last triangle, so the back face goes in as two
    // entries: its first triangle (mask 0x20) with mode 0, then its second (0x10) with the closing
    // mode. The closing acts on the whole tile: the tests sample (5, 5) and (25, 5), neither of
    // which the last triangle covers.
    s.list(Scene::OpaqueModifier, {Scene::strip(face(0.9f, 0)), Scene::strip(face(0.1f, 0), 0x20),
                                   Scene::strip(face(0.1f, closing), 0x10)});
}

TEST(Render, ModifierVolumesSwitchShadowedPolygonsToTheirSecondSet) {
    for (unsigned closing : {1u, 2u}) {
        Scene s;
        // Two volumes: ISP, TSP0, TCW0, TSP1, TCW1; vertices x, y, z, colour0, colour1.
        const std::uint32_t p = s.params({ispWord(kGreater, 0, false), kOpaqueTsp, 0, kOpaqueTsp, 0});
        for (auto [x, y] : {std::pair{0.0f, 0.0f}, {32.0f, 0.0f}, {0.0f, 32.0f}, {32.0f, 32.0f}})
            s.params({std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y),
                      std::bit_cast<std::uint32_t>(0.5f), kRed, kGreen});
        // The 1 is the number of words after x, y, z for one set. With two sets it counts twice,
        // so a vertex here is 3 + 2 * 1 = 5 words.
        s.list(Scene::Opaque, {Scene::strip(p, 0x30, 1, true)});
        leftHalfVolume(s, closing);
        s.render();
        // Inclusion shadows what lies inside the volume, so the left half turns green. Exclusion
        // shadows what lies outside, so the right half does, although no face of the volume covers
        // it.
        const bool inclusion = closing == 1;
        EXPECT_EQ(s.pixel(5, 5), inclusion ? kGreen : kRed) << closing;
        EXPECT_EQ(s.pixel(25, 5), inclusion ? kRed : kGreen) << closing;
    }
}

TEST(Render, CheapShadowScalesTheColour) {
    Scene s;
    // Bit 8 chooses scaling instead of a second parameter set, so the polygon below keeps one
    // colour per vertex although its entry is marked as shadowed. The low byte is the scale: 0xFF
    // * 0x40 >> 8 = 0x3F and 0x80 * 0x40 >> 8 = 0x20. Alpha is not scaled.
    s.r.fpuShadScale = (1u << 8) | 0x40;
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 32, 0.5f, 0xFFFF8000u),
                                        0x30, 1, true)});
    leftHalfVolume(s, 1);
    s.render();
    EXPECT_EQ(s.pixel(5, 5), 0xFF3F2000u);
    EXPECT_EQ(s.pixel(25, 5), 0xFFFF8000u);
}

TEST(Render, FogTableWeighsBetweenEntriesByDepth) {
    std::array<std::uint32_t, 128> table{};
    // The high byte is the weight at the start of an entry and the low byte the one at its end:
    // entry 8 holds 239 and 237, and entry 9 starts at 237 again.
    for (unsigned i = 0; i < 128; ++i) table[i] = ((255 - 2 * i) << 8) | (253 - 2 * i);
    // The density's high byte is a mantissa with 0x80 as 1.0, the low byte an exponent. Depth
    // times density picks the entry: 16 entries for each power of two, then by the next four bits
    // of the mantissa. For 1.5 that is 0 * 16 + 8 = 8, and for 4.0 it is 2 * 16 + 0 = 32.
    const FogTable fog(0x8000u, table); // density 1.0
    EXPECT_EQ(fog.at(0.5f), 255u);      // held at 1: entry 0's start
    EXPECT_EQ(fog.at(1.5f), 255u - 16); // 2^0 * 1.5: entry 8
    EXPECT_EQ(fog.at(1.53125f), 238u);  // half way through entry 8 (239 to 237)
    EXPECT_EQ(fog.at(4.0f), 255u - 64); // 2^2: entry 32
    const FogTable denser(0x8002u, table); // density 4.0
    // 1.0 * 4.0 lands on the same entry 32 as depth 4.0 did at density 1.0.
    EXPECT_EQ(denser.at(1.0f), 255u - 64);
}

TEST(Render, TableFogBlendsTowardsTheFogColour) {
    Scene s;
    // The same weight at the start and end of all 128 entries makes the result independent of the
    // polygon's depth.
    for (unsigned i = 0; i < 128; ++i) s.r.fogTable[i] = 0x8080;
    s.r.fogDensity = 0x8000;
    s.r.fogColRam = 0x00FFFFFF;
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), tspWord(1, 0, 0), 0, 0, 32, 32, 0.5f, kBlue))});
    s.render();
    // Weight 0x80 towards white takes red and green from 0 to 0x80, one more than the 0x7F that
    // the blend rule above would give. Blue is full on both sides and stays so.
    EXPECT_EQ(s.pixel(5, 5), 0xFF8080FFu);
}

TEST(Render, ColourClampHoldsChannelsBetweenMinAndMax) {
    Scene s;
    s.r.fogClampMin = 0x00200000;
    s.r.fogClampMax = 0xFFFFFF80;
    // Bit 21 of the TSP word turns the clamp on. Red is raised from 0 to the minimum 0x20 and blue
    // lowered from 0xFF to the maximum 0x80; green and alpha are already within their bounds.
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp | (1u << 21), 0, 0, 32, 32, 0.5f,
                                               0xFF0000FFu))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), 0xFF200080u);
}

TEST(Render, FogTableTwoGivesTheFogColourWithTheTablesAlpha) {
    Scene s;
    for (unsigned i = 0; i < 128; ++i) s.r.fogTable[i] = 0x6060;
    s.r.fogDensity = 0x8000;
    s.r.fogColRam = 0x00123456;
    // Fog mode 3 replaces the polygon's colour altogether: nothing of its blue is left, and the
    // table's weight 0x60 becomes the alpha. Blending with one and zero passes that alpha on to
    // the framebuffer.
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), tspWord(1, 0, 3), 0, 0, 32, 32, 0.5f, kBlue))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), 0x60123456u);
}

TEST(Render, SecondaryAccumulationBufferHoldsAColourForALaterPolygon) {
    for (bool readBack : {false, true}) {
        Scene s;
        // Both polygons are at depth 0.5, so list order has to guarantee that the secondary buffer
        // is filled before it is read.
        s.r.ispFeedCfg = 1; // in list order
        const std::uint32_t always = ispWord(kAlways) | (1u << 26);
        std::vector<std::uint32_t> entries = {
            Scene::strip(s.rect(always, tspWord(1, 0) | (1u << 24), 0, 0, 32, 32, 0.5f, kGreen))}; // into secondary
        if (readBack) // from secondary, over the primary's background
            entries.push_back(Scene::strip(s.rect(always, tspWord(1, 0) | (1u << 25), 0, 0, 32, 32, 0.5f, kRed)));
        s.list(Scene::Translucent, entries);
        s.render();
        // What is written to the secondary buffer alone does not reach the screen, so without the
        // second polygon the background shows. With it, the buffer's green is the source, and the
        // polygon's own red appears nowhere.
        EXPECT_EQ(s.pixel(5, 5), readBack ? kGreen : kBackground) << readBack;
    }
}

TEST(Render, TranslucentModifierVolumesActOnEachLayer) {
    Scene s;
    // Blends with one and zero in both sets, so the colour of the chosen set arrives unmixed even
    // though the polygon is in the translucent list.
    const std::uint32_t p = s.params({ispWord(kGreater, 0, false), kOpaqueTsp, 0, kOpaqueTsp, 0});
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {32.0f, 0.0f}, {0.0f, 32.0f}, {32.0f, 32.0f}})
        s.params({std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y),
                  std::bit_cast<std::uint32_t>(0.5f), kRed, kGreen});
    s.list(Scene::Translucent, {Scene::strip(p, 0x30, 1, true)});
    leftHalfVolume(s, 1);
    // The same volume, in the translucent modifier list.
    auto face = [&](float z, unsigned mode) {
        return s.polygon(mode << 29, 0, {{0, 0, z, 0}, {16, 0, z, 0}, {0, 32, z, 0}, {16, 32, z, 0}});
    };
    s.list(Scene::TranslucentModifier, {Scene::strip(face(0.9f, 0)), Scene::strip(face(0.1f, 1))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kGreen);
    EXPECT_EQ(s.pixel(25, 5), kRed);
}

TEST(Render, ShadowedPixelsBlendByTheSecondSetsFactors) {
    Scene s;
    s.r.ispFeedCfg = 1;
    // Set 0 replaces what is below; set 1 (src zero, dst one) leaves it.
    const std::uint32_t p = s.params({ispWord(kAlways, 0, false), tspWord(1, 0), 0, tspWord(0, 1), 0});
    // Both sets have the same red, so a difference between the halves can only come from their
    // blend factors.
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {32.0f, 0.0f}, {0.0f, 32.0f}, {32.0f, 32.0f}})
        s.params({std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y),
                  std::bit_cast<std::uint32_t>(0.5f), kRed, kRed});
    s.list(Scene::Translucent, {Scene::strip(p, 0x30, 1, true)});
    auto face = [&](float z, unsigned mode) {
        return s.polygon(mode << 29, 0, {{0, 0, z, 0}, {16, 0, z, 0}, {0, 32, z, 0}, {16, 32, z, 0}});
    };
    s.list(Scene::TranslucentModifier, {Scene::strip(face(0.9f, 0)), Scene::strip(face(0.1f, 1))});
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kBackground);
    EXPECT_EQ(s.pixel(25, 5), kRed);
}

TEST(Render, VerticalHalfScaleAndTheSecondFieldMoveTheOutput) {
    Scene s;
    s.r.scalerCtl = 0x800;
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 1, 0.5f, 0xFFFF0000u))});
    s.render();
    // Red is (255 + 0) / 2 = 0x7F and blue (0 + 0x40) / 2 = 0x20.
    EXPECT_EQ(s.pixel(0, 0), 0xFF7F0020u); // the red line and the line of background below it
    EXPECT_EQ(s.pixel(0, 16), kBackground); // the next tile down lands at y = 16
    EXPECT_EQ(s.pixel(0, 40), 0u);

    Scene second;
    second.r.scalerCtl = 0x400 | (1u << 17) | (1u << 18); // interlaced, second field
    second.r.fbWSof2 = 64 * 4 * 40;
    second.render();
    EXPECT_EQ(second.pixel(0, 0), 0u);
    EXPECT_EQ(second.pixel(0, 40), kBackground);
}

// In ctrl, the low three bits are the pixel mode, bits 8 to 15 the constant K that fills an unused
// alpha, and bits 16 to 23 the alpha threshold for 1555.
struct PackCase {
    std::uint32_t ctrl;
    std::uint32_t argb;
    std::uint32_t packed;
    unsigned bytes;
};

class RenderPacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(RenderPacking, WritesTheModesPixels) {
    const PackCase c = GetParam();
    Scene s;
    s.r.fbWCtrl = c.ctrl;
    // The stride counts units of 8 bytes: 64 pixels with 3 bytes each give 24.
    s.r.fbWLinestride = 64 * c.bytes / 8;
    s.background(c.argb);
    s.render();
    for (unsigned x : {0u, 1u, 37u}) {
        std::uint32_t value = 0;
        for (unsigned k = 0; k < c.bytes; ++k) {
            const std::uint32_t at = (3 * 64 + x) * c.bytes + k;
            value |= static_cast<std::uint32_t>(s.vram.bytes()[vram64From32(at)]) << (8 * k);
        }
        EXPECT_EQ(value, c.packed) << x;
    }
}

// Without dithering, channels simply lose their low bits. In 565, 0x88 >> 3 = 0x11, 0x44 >> 2 =
// 0x11 and 0xCC >> 3 = 0x19 make 0x8A39. In 0555, the top bit of K = 0x80 is added above the
// colours, giving 0xC519.
INSTANTIATE_TEST_SUITE_P(Modes, RenderPacking,
                         ::testing::Values(PackCase{0x8000, 0xFF8844CCu, 0xC519u, 2},   // 0555 with K
                                           PackCase{1, 0xFF8844CCu, 0x8A39u, 2},        // 565
                                           PackCase{2, 0x7F8844CCu, 0x784Cu, 2},        // 4444
                                           PackCase{0x800003, 0x7F8844CCu, 0x4519u, 2}, // 1555 under the threshold
                                           PackCase{0x800003, 0x808844CCu, 0xC519u, 2}, // 1555 at it
                                           PackCase{4, 0xFF8844CCu, 0x8844CCu, 3},      // 888
                                           PackCase{0x5A05, 0x118844CCu, 0x5A8844CCu, 4}, // 0888 with K
                                           PackCase{6, 0x118844CCu, 0x118844CCu, 4}));   // 8888

TEST(Render, DitherSpreadsAColourBetweenItsNeighbours) {
    // Mode 565 with bit 3, which turns dithering on.
    const std::uint32_t ctrl = 1u | (1u << 3);
    unsigned lower = 0, upper = 0;
    for (unsigned y = 0; y < 4; ++y)
        for (unsigned x = 0; x < 4; ++x) {
            // A value other than 16 or 17 adds nothing to either count, so the sum of 16 checked
            // below also proves that all 16 positions gave one of the two neighbours.
            const std::uint32_t r = fbPack(0xFF840000u, ctrl, x, y) >> 11; // 132 / 8 = 16.5
            (r == 16 ? lower : upper) += r == 16 || r == 17;
        }
    EXPECT_EQ(lower + upper, 16u);
    EXPECT_GT(lower, 0u);
    EXPECT_GT(upper, 0u);
    // Without the dither bit, the half is cut off.
    EXPECT_EQ(fbPack(0xFF840000u, 1u, 3, 3) >> 11, 16u);
}

TEST(Render, ClipStrideAndTheNoWriteOutBitBoundWhatIsWritten) {
    Scene s;
    // The low half is the first pixel written and the high half the last, both included: x from 8
    // to 40, y from 2 to 50.
    s.r.fbXClip = (40u << 16) | 8u;
    s.r.fbYClip = (50u << 16) | 2u;
    s.tiles[3].flags = 1u << 28; // the bottom right tile is not written
    s.render();
    EXPECT_EQ(s.pixel(7, 10), 0u);
    EXPECT_EQ(s.pixel(8, 10), kBackground);
    EXPECT_EQ(s.pixel(40, 10), kBackground);
    EXPECT_EQ(s.pixel(41, 10), 0u);
    EXPECT_EQ(s.pixel(10, 1), 0u);
    EXPECT_EQ(s.pixel(10, 50), kBackground);
    EXPECT_EQ(s.pixel(10, 51), 0u);
    // Inside the clip area, so only the tile's flag can have kept it at 0.
    EXPECT_EQ(s.pixel(35, 40), 0u);
}

TEST(Render, HorizontalScalerAveragesPairs) {
    Scene s;
    // Bit 16 halves the width, while the vertical scale 0x400 leaves the height alone. The red
    // column is one pixel wide, so each output pixel at x = 0 averages one red and one background
    // pixel.
    s.r.scalerCtl = 0x400 | (1u << 16);
    s.list(Scene::Opaque, {Scene::strip(s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 1, 32, 0.5f, 0xFFFF0000u))});
    s.render();
    EXPECT_EQ(s.pixel(0, 0), 0xFF7F0020u); // red and the background's blue averaged
    EXPECT_EQ(s.pixel(16, 0), kBackground); // the second tile lands at x = 16
    EXPECT_EQ(s.pixel(40, 0), 0u);          // nothing past 32 output pixels
}

TEST(Render, WritesCountAsChangesOfVideoRam) {
    Scene s;
    const std::uint32_t before = s.vram.pageVersion(vram64From32(test::kFramebuffer + 40 * 256));
    s.render();
    EXPECT_GT(s.vram.pageVersion(vram64From32(test::kFramebuffer + 40 * 256)), before);
}

TEST(Render, ObjectListLinksAreFollowed) {
    Scene s;
    const std::uint32_t p = s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kRed);
    const std::uint32_t target = test::kListsAt + 0x1000;
    s.store(target, Scene::strip(p));
    // The list ends here, at the place the link leads to. The top digit tells the entries apart:
    // 0xE is a link with the address in its lower bits, 0xF the end.
    s.store(target + 4, 0xF0000000u);
    s.list(Scene::Opaque, {0xE0000000u | target}, false);
    s.render();
    EXPECT_EQ(s.pixel(5, 5), kRed);
    EXPECT_TRUE(s.logged.empty());
}

TEST(Render, QuadArraysAndTriangleArraysDrawEachOfTheirPolygons) {
    Scene s;
    const std::uint32_t q = s.polygon(ispWord(kGreater), kOpaqueTsp,
                                      {{0, 0, 0.5f, kRed}, {16, 0, 0.5f, kRed}, {16, 16, 0.5f, kRed}, {0, 16, 0.5f, kRed}});
    // The address returned is not needed: one entry draws both quads, which works only because
    // this one is stored directly after the first.
    s.polygon(ispWord(kGreater), kOpaqueTsp,
              {{16, 16, 0.5f, kGreen}, {32, 16, 0.5f, kGreen}, {32, 32, 0.5f, kGreen}, {16, 32, 0.5f, kGreen}});
    s.list(Scene::Opaque, {Scene::quads(q, 2)});
    s.render();
    // This point and the next lie on opposite sides of the quad's diagonal from (0, 0) to (16,
    // 16), so both of its halves must have been drawn.
    EXPECT_EQ(s.pixel(1, 14), kRed);
    EXPECT_EQ(s.pixel(14, 1), kRed);
    EXPECT_EQ(s.pixel(30, 30), kGreen);
    EXPECT_EQ(s.pixel(20, 5), kBackground);
}

/// An 8x8 RGB565 texture, not twiddled: red on the left half, blue on the right.
std::uint32_t halfRedHalfBlue(Scene& s) {
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 8; ++x) s.vram.write64Path(test::kTextures64 + (y * 8 + x) * 2, 2, x < 4 ? 0xF800u : 0x001Fu);
    // The texture address is stored in units of 8 bytes, hence the shift by 3, so the texture has
    // to start on such a boundary.
    return (1u << 27) | (1u << 26) | (test::kTextures64 >> 3); // 565, scan order
}

// left and right are the pixels expected over a red and over a blue texel, for a polygon of colour
// base.
struct TextureCase {
    unsigned shading;
    std::uint32_t base;
    std::uint32_t left, right;
};

class RenderTextured : public ::testing::TestWithParam<TextureCase> {};

TEST_P(RenderTextured, ShadingInstructionCombinesTexelAndColour) {
    const TextureCase c = GetParam();
    Scene s;
    const std::uint32_t tcw = halfRedHalfBlue(s);
    const std::uint32_t tsp = kOpaqueTsp | (c.shading << 6); // point sampled, 8x8
    // The 3 counts the words after x, y, z: u, v and the colour. Eight texels spread over 32
    // pixels make 4 pixels each, so pixel 2 reads texel 0 and pixel 29 texel 7.
    s.list(Scene::Opaque, {Scene::strip(s.texturedRect(ispWord(kGreater), tsp, tcw, 0, 0, 32, 32, 0.5f, c.base), 0x30, 3)});
    s.render();
    EXPECT_EQ(s.pixel(2, 2), c.left);
    EXPECT_EQ(s.pixel(29, 29), c.right);
    EXPECT_TRUE(s.logged.empty());
}

INSTANTIATE_TEST_SUITE_P(Instructions, RenderTextured,
                         ::testing::Values(TextureCase{0, 0xFF00FF00u, 0xFFFF0000u, 0xFF0000FFu},  // decal
                                           TextureCase{1, 0xFF808080u, 0xFF800000u, 0xFF000080u},  // modulate
                                           TextureCase{2, 0x8000FF00u, 0x80FF0000u, 0x800000FFu},  // decal alpha: opaque texels, the colour's alpha
                                           TextureCase{3, 0x80808080u, 0x80800000u, 0x80000080u})); // modulate alpha

TEST(Render, OffsetColourIsAddedToTheTexturedColour) {
    Scene s;
    const std::uint32_t tcw = halfRedHalfBlue(s);
    // Bit 25 marks the polygon as textured and bit 24 adds an offset colour to each vertex. That
    // makes four words after x, y, z, which the list entry below must state as well.
    const std::uint32_t at = s.params({ispWord(kGreater) | (1u << 25) | (1u << 24), kOpaqueTsp, tcw});
    for (auto [x, y, u, v] : {std::array{0.0f, 0.0f, 0.0f, 0.0f}, {32.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 32.0f, 0.0f, 1.0f},
                              {32.0f, 32.0f, 1.0f, 1.0f}})
        s.params({std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(0.5f),
                  std::bit_cast<std::uint32_t>(u), std::bit_cast<std::uint32_t>(v), 0xFFFFFFFFu, 0x00102030u});
    s.list(Scene::Opaque, {Scene::strip(at, 0x30, 4)});
    s.render();
    // The sum is held at 255: the red texel gives 0xFF + 0x10 = 0xFF, 0x20, 0x30 and the blue one
    // 0x10, 0x20, 0xFF + 0x30 = 0xFF.
    EXPECT_EQ(s.pixel(2, 2), 0xFFFF2030u);
    EXPECT_EQ(s.pixel(29, 29), 0xFF1020FFu);
}

TEST(Render, BumpMapTexelsBecomeTheLightsIntensity) {
    Scene s;
    // Every texel: elevation S = 0x80 (an eighth of a turn), rotation R = 0.
    for (unsigned i = 0; i < 64; ++i) s.vram.write64Path(test::kTextures64 + 2 * i, 2, 0x8000u);
    // Unlike the texture above, the scan order bit is not set, which makes no difference here
    // because all texels are equal.
    const std::uint32_t tcw = (4u << 27) | (test::kTextures64 >> 3);
    const std::uint32_t light = 0x20408000u; // K1 32, K2 64, K3 128, Q 0
    // The light's parameters travel in the place of the offset colour, so the offset bit has to be
    // set along with the texture bit.
    const std::uint32_t at = s.params({ispWord(kGreater) | (1u << 25) | (1u << 24), kOpaqueTsp, tcw});
    for (auto [x, y, u, v] : {std::array{0.0f, 0.0f, 0.0f, 0.0f}, {32.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 32.0f, 0.0f, 1.0f},
                              {32.0f, 32.0f, 1.0f, 1.0f}})
        s.params({std::bit_cast<std::uint32_t>(x), std::bit_cast<std::uint32_t>(y), std::bit_cast<std::uint32_t>(0.5f),
                  std::bit_cast<std::uint32_t>(u), std::bit_cast<std::uint32_t>(v), 0xFFFFFFFFu, light});
    s.list(Scene::Opaque, {Scene::strip(at, 0x30, 4)});
    s.render();
    // 32 + 64 sin(pi/4) + 128 cos(pi/4) cos(0) = 167.8, decal: in every channel.
    EXPECT_EQ(s.pixel(5, 5), 0xA8A8A8A8u);
}

TEST(Render, RenderingIntoATextureIsSeenByTheNextRender) {
    Scene s;
    const std::uint32_t tcw = halfRedHalfBlue(s);
    const std::uint32_t rect = s.texturedRect(ispWord(kGreater), kOpaqueTsp, tcw, 0, 0, 32, 32, 0.5f, 0xFFFFFFFFu);
    s.list(Scene::Opaque, {Scene::strip(rect, 0x30, 3)});
    s.render();
    // Makes sure the old texels were really used before they are overwritten. Otherwise the last
    // check could not show that the new ones replace them.
    ASSERT_EQ(s.pixel(2, 2), kRed);
    // The second render writes its framebuffer (565) over the texture,
    // through the 64-bit path (FB_W_SOF1 bit 24), where textures lie.
    s.list(Scene::Opaque, {});
    s.r.fbWSof1 = test::kTextures64 | (1u << 24);
    s.r.fbWCtrl = 1;
    // 8 pixels of 2 bytes, in units of 8 bytes. Together with the clip to 0 to 7 in both
    // directions, the output covers exactly the texture's 64 texels.
    s.r.fbWLinestride = 8 * 2 / 8;
    s.r.fbXClip = 7u << 16;
    s.r.fbYClip = 7u << 16;
    // The opaque list is empty, so this colour alone fills the texture.
    s.background(0xFF00FF00u);
    s.render();
    // Puts back the framebuffer layout of the first render, which the checks through pixel() below
    // count on.
    s.r.fbWSof1 = test::kFramebuffer;
    s.r.fbWCtrl = 6;
    s.r.fbWLinestride = 64 * 4 / 8;
    s.r.fbXClip = 63u << 16;
    s.r.fbYClip = 63u << 16;
    s.background(kBackground);
    s.list(Scene::Opaque, {Scene::strip(rect, 0x30, 3)});
    s.render();
    EXPECT_EQ(s.pixel(2, 2), kGreen);
    EXPECT_EQ(s.pixel(29, 29), kGreen); // the whole texture, in its own layout
}

TEST(Render, BadInputIsDrawnInPartAndLoggedOnce) {
    {
        Scene s; // a link to itself
        const std::uint32_t p = s.rect(ispWord(kGreater), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kRed);
        const std::uint32_t at = test::kListsAt + 0x2000;
        s.store(at, Scene::strip(p));
        // The link leads back to the strip before it, so the list never comes to an end. The
        // reader has to stop by itself and keep what it has read so far, hence the red pixel.
        s.store(at + 4, 0xE0000000u | at);
        s.list(Scene::Opaque, {0xE0000000u | at}, false);
        s.render();
        // The same fault a second time must not add a second message.
        s.render();
        EXPECT_EQ(s.pixel(5, 5), kRed);
        ASSERT_EQ(s.logged.size(), 1u);
        EXPECT_NE(s.logged[0].find("does not end"), std::string::npos);
    }
    {
        Scene s; // parameters past the end of video RAM
        // 15 MB, while the Dreamcast has 8 MB of video RAM.
        s.r.paramBase = 0xF00000;
        s.list(Scene::Opaque, {Scene::strip(0x1FFFF0)});
        s.render();
        ASSERT_EQ(s.logged.size(), 1u) << s.logged[1];
        EXPECT_NE(s.logged[0].find("past the end"), std::string::npos);
    }
    {
        Scene s; // a reserved entry, then a skip too small for a textured vertex
        const std::uint32_t p = s.rect(ispWord(kGreater) | (1u << 25), kOpaqueTsp, 0, 0, 32, 32, 0.5f, kRed);
        // The skip of 0 leaves only x, y and z for a vertex, although the textured polygon needs u
        // and v too. The two faults differ, so each is logged.
        s.list(Scene::Opaque, {Scene::strip(p, 0x30, 0), 0xC0000000u});
        s.render();
        EXPECT_EQ(s.logged.size(), 2u);
    }
    {
        Scene s; // more triangles in one list than any tile could need
        std::uint32_t first = 0;
        for (unsigned i = 0; i < 16; ++i) {
            const std::uint32_t q = s.polygon(ispWord(kAlways), kOpaqueTsp,
                                              {{0, 0, 0.5f, kRed}, {2, 0, 0.5f, kRed}, {2, 2, 0.5f, kRed}, {0, 2, 0.5f, kRed}});
            // One entry can draw the 16 quads because they are stored one after another, so only
            // the first address is kept.
            if (i == 0) first = q;
        }
        // 2100 entries of 16 quads are 33600 quads, or 67200 triangles. The list does have an end,
        // but it is cut off and reported like an endless one, and what was read before still
        // draws.
        s.list(Scene::Opaque, std::vector<std::uint32_t>(2100, Scene::quads(first, 16)));
        s.render();
        EXPECT_EQ(s.pixel(1, 1), kRed);
        ASSERT_EQ(s.logged.size(), 1u);
        EXPECT_NE(s.logged[0].find("does not end"), std::string::npos);
    }
    {
        Scene s; // a region array without its last region
        // A region is six words, or 24 bytes: a control word and five list pointers, here all
        // marked as empty by the top bit. No control word says that it is the last, and there is
        // one region more than the reader accepts.
        for (std::uint32_t i = 0; i < ObjectListReader::kMostRegions + 1; ++i) {
            s.store(test::kRegionsAt + 24 * i, 0);
            for (std::uint32_t l = 1; l < 6; ++l) s.store(test::kRegionsAt + 24 * i + 4 * l, 0x80000000u);
        }
        s.tiles.clear();
        // Calls the renderer directly, as the region array was written by hand above.
        s.renderer.render(s.r);
        ASSERT_EQ(s.logged.size(), 1u);
        EXPECT_NE(s.logged[0].find("no last region"), std::string::npos);
    }
}

} // namespace
} // namespace dm::dreamcast

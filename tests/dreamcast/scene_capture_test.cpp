// The scene a render is read into for the host's graphics device, from
// lists built by hand (render_scene.hpp), and which renders go there.
#include "render_scene.hpp"

#include "dreamcast/pvr/scene_capture.hpp"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace dm::dreamcast {
namespace {

using test::ispWord;
using test::kAlphaTsp;
using test::kGreater;
using test::kOpaqueTsp;

constexpr std::uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;

std::shared_ptr<const Scene> captured(test::Scene& s, SceneCapture& capture) {
    s.writeRegions();
    return capture.capture(s.r);
}

/// The parameter words that each captured triangle's first vertex came from, as (x, y).
std::set<std::pair<float, float>> firstCorners(const std::vector<SceneTriangle>& list) {
    std::set<std::pair<float, float>> corners;
    for (const SceneTriangle& t : list) corners.insert({t.v[0].x, t.v[0].y});
    return corners;
}

TEST(SceneCapture, KeepsEachTriangleOnceThoughEveryTileListsIt) {
    test::Scene s;
    SceneCapture capture(s.vram, {});
    // A strip over all four tiles, and a sprite (a quad array) in one of them.
    const std::uint32_t strip = s.rect(ispWord(kGreater), kOpaqueTsp, 10, 10, 50, 50, 0.5f, kRed);
    const std::uint32_t quad = s.rect(ispWord(kGreater), kOpaqueTsp, 2, 2, 8, 8, 0.5f, kGreen);
    s.list(test::Scene::Opaque, {test::Scene::strip(strip), test::Scene::quads(quad, 1)});
    const auto scene = captured(s, capture);
    const auto& opaque = scene->lists[Scene::Opaque];
    ASSERT_EQ(opaque.size(), 4u);
    // List order: the strip's two triangles, then the quad's halves.
    EXPECT_EQ(opaque[0].v[0].x, 10.0f);
    EXPECT_EQ(opaque[1].v[0].x, 50.0f); // the strip's second triangle starts at its second vertex
    EXPECT_EQ(opaque[2].v[0].base[0], kGreen);
    EXPECT_EQ(opaque[3].v[2].base[0], kGreen);
    EXPECT_TRUE(scene->lists[Scene::Translucent].empty());
}

TEST(SceneCapture, EachListKeepsItsOwnTrianglesInOrder) {
    test::Scene s;
    SceneCapture capture(s.vram, {});
    const std::uint32_t a = s.rect(ispWord(kGreater), kAlphaTsp, 0, 0, 20, 20, 0.5f, 0x80FF0000u);
    const std::uint32_t b = s.rect(ispWord(kGreater), kAlphaTsp, 30, 30, 60, 60, 0.6f, 0x8000FF00u);
    const std::uint32_t p = s.rect(ispWord(kGreater), kOpaqueTsp, 5, 40, 15, 60, 0.7f, kRed);
    s.list(test::Scene::Translucent, {test::Scene::strip(b), test::Scene::strip(a)});
    s.list(test::Scene::PunchThrough, {test::Scene::strip(p)});
    const auto scene = captured(s, capture);
    ASSERT_EQ(scene->lists[Scene::Translucent].size(), 4u);
    EXPECT_EQ(scene->lists[Scene::Translucent][0].v[0].z, 0.6f);
    EXPECT_EQ(scene->lists[Scene::Translucent][3].v[0].z, 0.5f);
    EXPECT_EQ(firstCorners(scene->lists[Scene::PunchThrough]),
              (std::set<std::pair<float, float>>{{5, 40}, {15, 40}}));
    EXPECT_TRUE(scene->lists[Scene::Opaque].empty());
}

struct CullCase {
    unsigned cull;       ///< ISP word bits 28-27
    bool clockwise;      ///< the triangle's winding on the screen (y down)
    float cullValue;     ///< FPU_CULL_VAL
    bool kept;
};

class SceneCulling : public ::testing::TestWithParam<CullCase> {};

TEST_P(SceneCulling, DropsWhatTheChipCulls) {
    const CullCase c = GetParam();
    test::Scene s;
    SceneCapture capture(s.vram, {});
    s.r.fpuCullVal = std::bit_cast<std::uint32_t>(c.cullValue);
    const test::V a{10, 10, 0.5f, kRed}, b{40, 10, 0.5f, kRed}, d{10, 40, 0.5f, kRed};
    const std::uint32_t t = c.clockwise ? s.polygon(ispWord(kGreater, c.cull), kOpaqueTsp, {a, b, d})
                                        : s.polygon(ispWord(kGreater, c.cull), kOpaqueTsp, {a, d, b});
    s.list(test::Scene::Opaque, {test::Scene::triangles(t, 1)});
    EXPECT_EQ(captured(s, capture)->lists[Scene::Opaque].size(), c.kept ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, SceneCulling,
                         ::testing::Values(CullCase{0, true, 0, true}, CullCase{0, false, 0, true},
                                           CullCase{1, true, 0, true}, CullCase{1, false, 0, true},
                                           CullCase{2, true, 0, true}, CullCase{2, false, 0, false},
                                           CullCase{3, true, 0, false}, CullCase{3, false, 0, true},
                                           // Smaller than FPU_CULL_VAL (the cross product is 900).
                                           CullCase{1, true, 1000.0f, false}, CullCase{0, true, 1000.0f, true}));

TEST(SceneCapture, CullsAStripsOddTrianglesByTheStripsWinding) {
    test::Scene s;
    SceneCapture capture(s.vram, {});
    // Both triangles of a rectangle strip face one way, though the second is wound the other.
    const std::uint32_t strip = s.rect(ispWord(kGreater, 2), kOpaqueTsp, 10, 10, 50, 50, 0.5f, kRed);
    s.list(test::Scene::Opaque, {test::Scene::strip(strip)});
    EXPECT_EQ(captured(s, capture)->lists[Scene::Opaque].size(), 2u);
    test::Scene culled;
    SceneCapture other(culled.vram, {});
    culled.list(test::Scene::Opaque,
                {test::Scene::strip(culled.rect(ispWord(kGreater, 3), kOpaqueTsp, 10, 10, 50, 50, 0.5f, kRed))});
    EXPECT_TRUE(captured(culled, other)->lists[Scene::Opaque].empty());
}

TEST(SceneCapture, TakesTheRegistersTheDeviceNeeds) {
    test::Scene s;
    SceneCapture capture(s.vram, {});
    s.r.fbXClip = (47u << 16) | 3u;
    s.r.fbYClip = (39u << 16) | 5u;
    s.r.ptAlphaRef = 0x1A0;
    s.r.fbWSof1 = 0x200000;
    s.r.ispBackgndD = std::bit_cast<std::uint32_t>(0.25f);
    s.background(0x00123456u); // its TSP word uses the vertex alpha
    const auto scene = captured(s, capture);
    EXPECT_EQ(scene->width, 48u);
    EXPECT_EQ(scene->height, 40u);
    EXPECT_EQ(scene->clipX0, 3u);
    EXPECT_EQ(scene->clipY0, 5u);
    EXPECT_EQ(scene->ptAlphaRef, 0xA0u);
    EXPECT_EQ(scene->target, 0x200000u);
    EXPECT_EQ(scene->backgroundDepth, 0.25f);
    EXPECT_EQ(scene->background, 0x00123456u);
    EXPECT_FALSE(scene->preSorted);
    EXPECT_NE(captured(s, capture)->serial, scene->serial);
}

TEST(SceneCapture, PreSortedWhenTheTranslucentListsTilesSaySo) {
    for (const bool preSort : {false, true}) {
        test::Scene s;
        SceneCapture capture(s.vram, {});
        s.list(test::Scene::Translucent,
               {test::Scene::strip(s.rect(ispWord(kGreater), kAlphaTsp, 0, 0, 60, 60, 0.5f, 0x80FF0000u))});
        for (auto& tile : s.tiles) tile.flags = preSort ? 1u << 29 : 0u;
        EXPECT_EQ(captured(s, capture)->preSorted, preSort);
    }
}

/// An 8x8 RGB565 texture, in scan order, of one colour.
std::uint32_t plainTexture(test::Scene& s, std::uint16_t colour) {
    for (unsigned i = 0; i < 64; ++i) s.vram.write64Path(test::kTextures64 + 2 * i, 2, colour);
    return (1u << 27) | (1u << 26) | (test::kTextures64 >> 3);
}

TEST(SceneCapture, TexturesOnceEachAndCopiedAgainOnlyWhenChanged) {
    test::Scene s;
    SceneCapture capture(s.vram, {});
    const std::uint32_t tcw = plainTexture(s, 0xF800u);
    const std::uint32_t one = s.texturedRect(ispWord(kGreater), kOpaqueTsp, tcw, 0, 0, 20, 20, 0.5f, kRed);
    const std::uint32_t two = s.texturedRect(ispWord(kGreater), kOpaqueTsp, tcw, 30, 30, 60, 60, 0.5f, kRed);
    s.list(test::Scene::Opaque, {test::Scene::strip(one, 0x30, 3), test::Scene::strip(two, 0x30, 3)});
    const auto first = captured(s, capture);
    ASSERT_EQ(first->textures.size(), 1u);
    for (const SceneTriangle& t : first->lists[Scene::Opaque]) EXPECT_EQ(t.texture, 0u);
    const SceneTexture& texture = first->textures[0];
    EXPECT_EQ(texture.width, 8u);
    EXPECT_EQ(texture.height, 8u);
    ASSERT_EQ(texture.texels->size(), 64u);
    EXPECT_EQ((*texture.texels)[0], 0xFFFF0000u);

    // Video RAM unchanged: the same texels, not a copy.
    const auto again = captured(s, capture);
    EXPECT_EQ(again->textures[0].texels, texture.texels);
    EXPECT_EQ(again->textures[0].version, texture.version);
    EXPECT_EQ(again->textures[0].key, texture.key);

    plainTexture(s, 0x001Fu);
    const auto changed = captured(s, capture);
    EXPECT_EQ(changed->textures[0].key, texture.key);
    EXPECT_NE(changed->textures[0].version, texture.version);
    EXPECT_EQ((*changed->textures[0].texels)[63], 0xFF0000FFu);
    EXPECT_EQ((*texture.texels)[63], 0xFFFF0000u) << "an older scene keeps its own texels";
}

TEST(SceneCapture, ModifierVolumesOnceEachWithTheirLastFaceLast) {
    test::Scene s;
    SceneCapture capture(s.vram, {});
    auto face = [&](float x, unsigned mode) {
        return s.polygon(mode << 29, 0, {{x, 0, 0.9f, 0}, {x + 40, 0, 0.9f, 0}, {x, 60, 0.9f, 0}});
    };
    // Two volumes: three faces ending in an inclusion, two in an exclusion.
    const std::uint32_t faces[] = {face(1, 0), face(2, 0), face(3, 1), face(4, 0), face(5, 2)};
    std::vector<std::uint32_t> entries;
    for (std::uint32_t f : faces) entries.push_back(test::Scene::triangles(f, 1));
    s.list(test::Scene::OpaqueModifier, entries);
    const auto scene = captured(s, capture);
    ASSERT_EQ(scene->opaqueVolumes.size(), 5u);
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(scene->opaqueVolumes[i].x[0], static_cast<float>(i + 1));
    EXPECT_EQ(scene->opaqueVolumes[2].mode, 1u);
    EXPECT_EQ(scene->opaqueVolumes[4].mode, 2u);
    EXPECT_EQ(scene->opaqueVolumes[0].mode, 0u);
    EXPECT_TRUE(scene->lists[Scene::Opaque].empty());
}

struct TargetCase {
    std::vector<std::uint32_t> shown; ///< FB_R_SOF1 at the vblanks so far
    std::uint32_t target;             ///< a render's FB_W_SOF1
    bool wanted;
};

class SceneTargetsTest : public ::testing::TestWithParam<TargetCase> {};

TEST_P(SceneTargetsTest, OnlyFramebuffersTheScreenShowed) {
    const TargetCase c = GetParam();
    SceneTargets targets;
    for (std::uint32_t sof : c.shown) targets.shown(sof);
    EXPECT_EQ(targets.wanted(c.target), c.wanted);
}

INSTANTIATE_TEST_SUITE_P(
    Renders, SceneTargetsTest,
    ::testing::Values(TargetCase{{}, 0x000000, false},                         // the first frame: nothing shown yet
                      TargetCase{{0x000000}, 0x000000, true},                  // the shown one
                      TargetCase{{0x000000}, 0x200000, false},                 // a texture, or the next buffer
                      TargetCase{{0x000000, 0x200000, 0x000000}, 0x200000, true}, // double buffering
                      TargetCase{{0x200000}, 0x1200000, true},                 // the 64-bit path's bit aside
                      // Four framebuffers shown since: the first is forgotten.
                      TargetCase{{0x000000, 0x100000, 0x200000, 0x300000, 0x400000}, 0x000000, false},
                      TargetCase{{0x000000, 0x100000, 0x200000, 0x300000, 0x400000}, 0x100000, true}));

TEST(SceneTargets, AFramebufferSampledAsATextureIsDrawnIntoVideoRam) {
    // Two framebuffers of 64 lines of 1280 bytes shown in turn, at 0x000000
    // and 0x200000 (32-bit path); textures sampled at or beside them.
    struct Case {
        std::uint32_t texture64, bytes;
        bool firstKept, secondKept;
    };
    const Case cases[] = {
        {vram64From32(0x000000), 2048, false, true},           // the first one's start
        {vram64From32(0x200000) + 4096, 64, true, false},      // inside the second
        {vram64From32(0x200000) + 2 * 81920 + 64, 64, true, true}, // past the second's end
        {0x600000, 8 * 8 * 2, true, true},                     // a texture of its own
    };
    for (const Case& c : cases) {
        SceneTargets targets;
        targets.shown(0x000000);
        targets.shown(0x200000);
        Scene scene;
        scene.framebufferBytes = 1280 * 64;
        SceneTexture texture;
        texture.address = c.texture64;
        texture.bytes = c.bytes;
        scene.textures.push_back(texture);
        targets.rendered(scene);
        EXPECT_EQ(targets.wanted(0x000000), c.firstKept) << std::hex << c.texture64;
        EXPECT_EQ(targets.wanted(0x200000), c.secondKept) << std::hex << c.texture64;
    }
}

} // namespace
} // namespace dm::dreamcast

// A console scene made into the graphics device's draw list: the pipeline
// each list's triangles take, their order, their colours and their runs.
#include "game/display_scene_draws.hpp"

#include <gtest/gtest.h>

namespace dm::game {
namespace {

using dreamcast::Scene;
using dreamcast::SceneTriangle;

// Bits of the ISP word. Its top three bits, 29 to 31, hold the depth mode, so the cases below can
// OR a mode and these flags together.
constexpr std::uint32_t kGouraud = 1u << 23, kTextured = 1u << 25, kNoDepthWrite = 1u << 26;

// The three corners share one z, so a single vertex tells a triangle's depth. Corner i's colour is
// colour + i, by default 0xFF808080 to 0xFF808082, which lets a test see which vertex a drawn
// colour came from. Both parameter sets get the same TSP word.
SceneTriangle triangle(std::uint32_t isp, std::uint32_t tsp, float z, std::uint32_t colour = 0xFF808080u) {
    SceneTriangle t;
    t.words.isp = isp;
    t.words.tsp[0] = t.words.tsp[1] = tsp;
    const float corners[3][2] = {{0, 0}, {10, 0}, {0, 10}};
    for (int i = 0; i < 3; ++i) {
        t.v[i].x = corners[i][0];
        t.v[i].y = corners[i][1];
        t.v[i].z = z;
        t.v[i].base[0] = colour + static_cast<std::uint32_t>(i);
    }
    return t;
}

struct PipelineCase {
    Scene::List list;
    bool preSorted;
    std::uint32_t isp, tsp;
    ScenePipelineKey expected;
};

class ScenePipelines : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(ScenePipelines, FromTheListAndTheWords) {
    const PipelineCase c = GetParam();
    const ScenePipelineKey key = pipelineOf(triangle(c.isp, c.tsp, 1.0f), c.list, c.preSorted);
    EXPECT_EQ(key.depthMode, c.expected.depthMode);
    EXPECT_EQ(key.depthWrite, c.expected.depthWrite);
    EXPECT_EQ(key.blend, c.expected.blend);
    // An opaque key does not blend, so the factors 1 and 0 written in those cases are not
    // compared.
    if (c.expected.blend) {
        EXPECT_EQ(key.srcFactor, c.expected.srcFactor);
        EXPECT_EQ(key.dstFactor, c.expected.dstFactor);
    }
    // A batch carries its pipeline in packed form, and kindsDrawn unpacks it again, so the two
    // conversions have to agree.
    EXPECT_EQ(ScenePipelineKey::unpack(key.packed()).packed(), key.packed());
}

// The source factor goes in bits 29 to 31 and the destination factor in bits 26 to 28. Both must
// be 0 to 7: a larger destination would run into the source's bits. blendTsp(4, 5) is 0x94000000.
constexpr std::uint32_t blendTsp(unsigned src, unsigned dst) { return (src << 29) | (dst << 26); }

INSTANTIATE_TEST_SUITE_P(
    Lists, ScenePipelines,
    ::testing::Values(
        // Opaque: the ISP word's depth mode and write; the TSP word's factors are not used.
        PipelineCase{Scene::Opaque, false, 3u << 29, blendTsp(4, 5), {3, true, false, 1, 0}},
        PipelineCase{Scene::Opaque, false, (1u << 29) | kNoDepthWrite, 0, {1, false, false, 1, 0}},
        // Punch-through: "greater or equal" whatever the word, blended by its factors.
        PipelineCase{Scene::PunchThrough, false, 2u << 29, blendTsp(1, 0), {6, true, true, 1, 0}},
        PipelineCase{Scene::PunchThrough, true, (7u << 29) | kNoDepthWrite, blendTsp(2, 3), {6, false, true, 2, 3}},
        // Translucent, sorted: against the opaque depth alone, writing none.
        PipelineCase{Scene::Translucent, false, 7u << 29, blendTsp(4, 5), {6, false, true, 4, 5}},
        // Translucent, pre-sorted: its own depth test and write.
        PipelineCase{Scene::Translucent, true, 4u << 29, blendTsp(6, 7), {4, true, true, 6, 7}},
        PipelineCase{Scene::Translucent, true, (5u << 29) | kNoDepthWrite, blendTsp(0, 1), {5, false, true, 0, 1}}));

struct SamplerCase {
    std::uint32_t tsp;
    SceneSamplerKey expected;
};

class SceneSamplers : public ::testing::TestWithParam<SamplerCase> {};

TEST_P(SceneSamplers, FromTheTspWord) {
    const SamplerCase c = GetParam();
    const SceneSamplerKey key = SceneSamplerKey::of(c.tsp);
    EXPECT_EQ(key.bilinear, c.expected.bilinear);
    EXPECT_EQ(key.u, c.expected.u);
    EXPECT_EQ(key.v, c.expected.v);
    EXPECT_LT(key.index(), SceneSamplerKey::kCount);
}

// Bit 13 turns on bilinear filtering. Bits 16 and 15 clamp u and v, giving 1; bits 18 and 17 flip
// them, giving 2.
INSTANTIATE_TEST_SUITE_P(Filters, SceneSamplers,
                         ::testing::Values(SamplerCase{0, {false, 0, 0}}, SamplerCase{1u << 13, {true, 0, 0}},
                                           SamplerCase{3u << 13, {true, 0, 0}}, // trilinear: bilinear here
                                           SamplerCase{1u << 16, {false, 1, 0}}, SamplerCase{1u << 15, {false, 0, 1}},
                                           SamplerCase{1u << 18, {false, 2, 0}}, SamplerCase{1u << 17, {false, 0, 2}},
                                           // Clamp wins over flip.
                                           SamplerCase{(1u << 16) | (1u << 18), {false, 1, 0}}));

TEST(SceneDraws, SamplerIndicesAreDistinct) {
    // Two filters, three modes for u and three for v make 18 keys, each needing an index of its
    // own below kCount. The range is asserted before the index is used on the vector, which would
    // otherwise be read out of bounds.
    std::vector<bool> used(SceneSamplerKey::kCount);
    for (bool bilinear : {false, true})
        for (unsigned u = 0; u < 3; ++u)
            for (unsigned v = 0; v < 3; ++v) {
                const unsigned i = SceneSamplerKey{bilinear, u, v}.index();
                ASSERT_LT(i, used.size());
                EXPECT_FALSE(used[i]);
                used[i] = true;
            }
}

/// The 1/w of each triangle in the draw list, in the order drawn.
std::vector<float> depthsDrawn(const SceneDrawList& draws) {
    std::vector<float> depths;
    for (std::size_t i = 0; i < draws.vertices.size(); i += 3) depths.push_back(draws.vertices[i].invW);
    return depths;
}

TEST(SceneDraws, TranslucentBackToFrontUnlessPreSorted) {
    Scene scene;
    scene.lists[Scene::Opaque].push_back(triangle(kGouraud, 0, 0.9f));
    // The depth is 1/w, so a larger value is nearer and back to front means ascending: 0.2, 0.2,
    // 0.5, 0.8. The opaque triangle at 0.9 is the nearest and still comes first, as sorting stays
    // within the translucent list.
    for (float z : {0.5f, 0.2f, 0.8f, 0.2f}) scene.lists[Scene::Translucent].push_back(triangle(kGouraud, 0, z));
    SceneDrawList draws;
    buildSceneDraws(scene, draws);
    EXPECT_EQ(depthsDrawn(draws), (std::vector<float>{0.9f, 0.2f, 0.2f, 0.5f, 0.8f}));
    scene.preSorted = true;
    // The same draw list is filled a second time: the build has to replace what it held, or ten
    // depths would come back instead of five.
    buildSceneDraws(scene, draws);
    EXPECT_EQ(depthsDrawn(draws), (std::vector<float>{0.9f, 0.5f, 0.2f, 0.8f, 0.2f}));
}

TEST(SceneDraws, ListsInOrderOpaquePunchThroughTranslucent) {
    Scene scene;
    // The lists are filled in the reverse of the drawing order, so drawing in order of insertion
    // would give 0.3, 0.2, 0.1 and fail.
    scene.lists[Scene::Translucent].push_back(triangle(kGouraud, 0, 0.3f));
    scene.lists[Scene::PunchThrough].push_back(triangle(kGouraud, 0, 0.2f));
    scene.lists[Scene::Opaque].push_back(triangle(kGouraud, 0, 0.1f));
    SceneDrawList draws;
    buildSceneDraws(scene, draws);
    EXPECT_EQ(depthsDrawn(draws), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    ASSERT_EQ(draws.batches.size(), 3u);
    EXPECT_FALSE(draws.batches[0].alphaTest);
    EXPECT_TRUE(draws.batches[1].alphaTest);
    EXPECT_FALSE(draws.batches[2].alphaTest);
}

TEST(SceneDraws, FlatTrianglesTakeTheLastVertexsColours) {
    Scene scene;
    // Without kGouraud the whole triangle takes vertex 2's colours: base 0xFF102030 + 2 =
    // 0xFF102032. The offset colour is set on vertex 2 alone, so finding it on all three shows
    // that it is spread as well.
    SceneTriangle flat = triangle(0, 0, 0.5f, 0xFF102030u);
    flat.v[2].offset[0] = 0x11223344u;
    scene.lists[Scene::Opaque].push_back(flat);
    scene.lists[Scene::Opaque].push_back(triangle(kGouraud, 0, 0.5f, 0xFF102030u));
    SceneDrawList draws;
    buildSceneDraws(scene, draws);
    ASSERT_EQ(draws.vertices.size(), 6u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(draws.vertices[i].base, 0xFF102032u) << i;
        EXPECT_EQ(draws.vertices[i].offset, 0x11223344u) << i;
        EXPECT_EQ(draws.vertices[3 + i].base, 0xFF102030u + static_cast<std::uint32_t>(i)) << i;
    }
}

TEST(SceneDraws, RunsShareAPipelineATextureAndASampler) {
    Scene scene;
    scene.textures.resize(2);
    auto textured = [](std::uint32_t texture, std::uint32_t tsp) {
        SceneTriangle t = triangle(kGouraud | kTextured, tsp, 0.5f);
        t.texture = texture;
        return t;
    };
    auto& opaque = scene.lists[Scene::Opaque];
    // A new run starts where the texture, sampler or pipeline changes: two triangles on texture 0,
    // then texture 1, then a bilinear sampler, then no texture, then no depth write. Six triangles
    // make five runs, of 6, 3, 3, 3 and 3 vertices.
    opaque = {textured(0, 0), textured(0, 0), textured(1, 0), textured(1, 1u << 13), triangle(kGouraud, 0, 0.5f),
              triangle(kGouraud | kNoDepthWrite, 0, 0.5f)};
    // An untextured polygon names no texture, whatever its TCW led to.
    opaque[4].texture = 0;
    SceneDrawList draws;
    buildSceneDraws(scene, draws);
    ASSERT_EQ(draws.batches.size(), 5u);
    EXPECT_EQ(draws.batches[0].count, 6u);
    EXPECT_EQ(draws.batches[0].texture, 0u);
    EXPECT_EQ(draws.batches[1].texture, 1u);
    EXPECT_NE(draws.batches[2].sampler, draws.batches[1].sampler);
    EXPECT_EQ(draws.batches[3].texture, dreamcast::kNoSceneTexture);
    EXPECT_NE(draws.batches[4].pipeline, draws.batches[3].pipeline);
    // The runs must follow on from one another, here from 0, 6, 9, 12 and 15, and end at the last
    // vertex, so that none is skipped or drawn twice.
    std::uint32_t next = 0;
    for (const SceneBatch& b : draws.batches) {
        EXPECT_EQ(b.first, next);
        next += b.count;
    }
    EXPECT_EQ(next, draws.vertices.size());
}

/// The kinds of the batches' pipelines, in the order drawn.
std::vector<unsigned> kindsDrawn(const SceneDrawList& draws) {
    std::vector<unsigned> kinds;
    for (const SceneBatch& b : draws.batches) kinds.push_back(ScenePipelineKey::unpack(b.pipeline).kind);
    return kinds;
}

TEST(SceneDraws, ModifierVolumesBetweenTheOpaqueAndTranslucentLists) {
    using K = ScenePipelineKey;
    for (bool twoVolumes : {false, true}) {
        Scene scene;
        SceneTriangle shadowed = triangle(kGouraud, 0, 0.5f);
        shadowed.words.shadow = true;
        shadowed.words.twoVolumes = twoVolumes;
        for (auto& v : shadowed.v) v.base[1] = 0xFF00FF00u;
        scene.lists[Scene::Opaque] = {shadowed, triangle(kGouraud | kNoDepthWrite, 0, 0.5f)};
        scene.lists[Scene::Translucent].push_back(triangle(kGouraud, 0, 0.6f));
        // A face with a non-zero mode closes its volume: faces 0 and 1 form the first, 2 and 3 the
        // second.
        scene.opaqueVolumes.resize(4);
        scene.opaqueVolumes[1].mode = 2; // an exclusion volume of two faces
        scene.opaqueVolumes[3].mode = 1; // then an inclusion one
        SceneDrawList draws;
        buildSceneDraws(scene, draws);
        // Each volume takes three batches: its faces, the pass for its mode (VolumeOutside for 2,
        // VolumeInside for 1), then ClearInside before the next volume's faces. Darken comes once,
        // after both volumes.
        std::vector<unsigned> expected = {K::Polygon, K::Polygon, K::VolumeFace, K::VolumeOutside, K::ClearInside,
                                          K::VolumeFace, K::VolumeInside, K::ClearInside, K::Darken};
        // Polygons with a second parameter set are drawn again with it, after the darkening and
        // ahead of the translucent list.
        if (twoVolumes) expected.push_back(K::SecondSet);
        expected.push_back(K::Polygon);
        EXPECT_EQ(kindsDrawn(draws), expected) << twoVolumes;
        EXPECT_EQ(draws.batches[0].stencil, twoVolumes ? kStencilSecondSet : kStencilDarkened);
        EXPECT_EQ(draws.batches[1].stencil, 0u);
        EXPECT_EQ(draws.batches.back().stencil, 0u);
        if (twoVolumes) {
            // The translucent polygon is the last batch, so the second set's is the one before it.
            // Its colour comes from base[1], as base[0] starts at 0xFF808080. The triangle's ISP
            // word has depth mode 0, so the 2 is chosen by the build, not read from the word.
            const SceneBatch& second = draws.batches[draws.batches.size() - 2];
            EXPECT_EQ(draws.vertices[second.first].base, 0xFF00FF00u) << "drawn with set 1's colours";
            EXPECT_EQ(ScenePipelineKey::unpack(second.pipeline).depthMode, 2u) << "where set 0's pixels are";
        }
    }
}

TEST(SceneDraws, NoVolumePassesWithoutVolumes) {
    Scene scene;
    SceneTriangle shadowed = triangle(kGouraud, 0, 0.5f);
    // Both flags are set but opaqueVolumes is empty, so nothing is darkened or redrawn and a
    // single polygon batch remains.
    shadowed.words.shadow = shadowed.words.twoVolumes = true;
    scene.lists[Scene::Opaque] = {shadowed};
    SceneDrawList draws;
    buildSceneDraws(scene, draws);
    EXPECT_EQ(kindsDrawn(draws), (std::vector<unsigned>{ScenePipelineKey::Polygon}));
}

} // namespace
} // namespace dm::game

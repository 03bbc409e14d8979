#pragma once
// A console scene (dreamcast/pvr/scene.hpp) as the graphics device draws
// it: one vertex buffer and the runs of triangles that share a pipeline, a
// texture and its sampler. The opaque list first, then the punch-through
// list, then the translucent one, in list order when it is pre-sorted, else
// each triangle from the farthest to the nearest by its mean 1/w (the
// software renderer sorts each pixel's layers instead).
#include "dreamcast/pvr/scene.hpp"

#include <cstdint>
#include <vector>

namespace dm::game {

struct SceneVertex {
    float x, y, invW, u, v;
    std::uint32_t base, offset; ///< 0xAARRGGBB
    std::uint32_t isp, tsp;
};

/// A pipeline's fixed state, packed: the depth compare (the ISP word's
/// modes, greater 1/w nearer), depth writes, and the blend, if any, by the
/// TSP word's source and destination factors.
struct ScenePipelineKey {
    unsigned depthMode = 7;
    bool depthWrite = true;
    bool blend = false;
    unsigned srcFactor = 1, dstFactor = 0;
    std::uint32_t packed() const {
        return (depthMode & 7u) | (depthWrite ? 8u : 0u) | (blend ? 16u : 0u) | ((srcFactor & 7u) << 5) |
               ((dstFactor & 7u) << 8);
    }
    static ScenePipelineKey unpack(std::uint32_t k) {
        return {k & 7u, (k & 8u) != 0, (k & 16u) != 0, (k >> 5) & 7u, (k >> 8) & 7u};
    }
};

/// A sampler's state from the TSP word: point or bilinear (trilinear taken
/// as bilinear), and per axis repeat, clamp or flip. 18 of them.
struct SceneSamplerKey {
    bool bilinear = false;
    unsigned u = 0, v = 0; ///< 0 repeat, 1 clamp, 2 flip
    unsigned index() const { return (bilinear ? 9u : 0u) + u * 3 + v; }
    static SceneSamplerKey of(std::uint32_t tsp);
    static constexpr unsigned kCount = 18;
};

struct SceneBatch {
    std::uint32_t pipeline = 0; ///< ScenePipelineKey::packed
    std::uint32_t texture = dreamcast::kNoSceneTexture;
    unsigned sampler = 0;
    bool alphaTest = false; ///< the punch-through list's
    std::uint32_t first = 0, count = 0; ///< vertices
};

struct SceneDrawList {
    std::vector<SceneVertex> vertices;
    std::vector<SceneBatch> batches;
};

/// The pipeline a triangle of list `list` takes.
ScenePipelineKey pipelineOf(const dreamcast::SceneTriangle& t, dreamcast::Scene::List list, bool preSorted);

/// Fills `out` (its storage reused) with the scene's triangles.
void buildSceneDraws(const dreamcast::Scene& scene, SceneDrawList& out);

} // namespace dm::game

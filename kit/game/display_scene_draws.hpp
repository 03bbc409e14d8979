#pragma once
// A console scene (dreamcast/pvr/scene.hpp) as the graphics device draws
// it: one vertex buffer and the runs of triangles that share a pipeline, a
// texture and its sampler. The opaque list first, then the punch-through
// list, then the opaque modifier volumes through the stencil buffer, then
// the translucent list, in list order when it is pre-sorted, else each
// triangle from the farthest to the nearest by its mean 1/w (the software
// renderer sorts each pixel's layers instead).
//
// The stencil buffer's bits: 0 a pixel inside the volume being drawn (each
// face in front of it flips it), 1 a pixel in shadow (set as each volume
// ends, by its mode), 2 a pixel of a polygon that a shadow darkens, 3 a
// pixel of a polygon that a shadow switches to its second parameter set,
// which is drawn again there.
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
    /// What the pipeline draws: a polygon (marking the stencil bits 2 and
    /// 3 by the batch's reference), a volume's face, a volume's end (its
    /// inside, or its outside, into the shadow bit), the inside bit cleared,
    /// the shadow darkening what it falls on, a polygon's second set.
    enum Kind : unsigned { Polygon, VolumeFace, VolumeInside, VolumeOutside, ClearInside, Darken, SecondSet };
    unsigned depthMode = 7;
    bool depthWrite = true;
    bool blend = false;
    unsigned srcFactor = 1, dstFactor = 0;
    unsigned kind = Polygon;
    std::uint32_t packed() const {
        return (depthMode & 7u) | (depthWrite ? 8u : 0u) | (blend ? 16u : 0u) | ((srcFactor & 7u) << 5) |
               ((dstFactor & 7u) << 8) | ((kind & 7u) << 11);
    }
    static ScenePipelineKey unpack(std::uint32_t k) {
        return {k & 7u, (k & 8u) != 0, (k & 16u) != 0, (k >> 5) & 7u, (k >> 8) & 7u, (k >> 11) & 7u};
    }
};

/// The stencil reference a polygon's pixels write: which of the shadow's
/// two effects they take, if any.
inline constexpr std::uint32_t kStencilDarkened = 4, kStencilSecondSet = 8;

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
    std::uint32_t stencil = 0; ///< the stencil reference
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

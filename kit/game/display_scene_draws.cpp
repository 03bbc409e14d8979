/*
 * Flattens a scene's triangle lists into one vertex array and the batches that draw it.
 * buildSceneDraws walks the lists in drawing order; append and appendWhole work out the state a
 * triangle needs and pass it to addBatch, which extends the last batch or opens a new one. The
 * order matters: the volume passes test the depth and stencil marks left by the opaque and
 * punch-through triangles, and the translucent ones follow once the shadows are resolved. addBatch
 * counts three vertices before they exist, so its caller must push exactly three straight after.
 */
#include "game/display_scene_draws.hpp"

#include "dreamcast/pvr/isp.hpp"
#include "dreamcast/pvr/tsp.hpp"
#include "dreamcast/pvr/texture_sampler.hpp"

#include <algorithm>
#include <numeric>

namespace dm::game {
namespace {

using dreamcast::Scene;
using dreamcast::SceneTriangle;

// Clamping wins when both the clamp and the flip bit are set.
unsigned axisMode(std::uint32_t tsp, std::uint32_t clamp, std::uint32_t flip) {
    if ((tsp & clamp) != 0) return 1;
    return (tsp & flip) != 0 ? 2 : 0;
}

float meanDepth(const SceneTriangle& t) { return (t.v[0].z + t.v[1].z + t.v[2].z) / 3.0f; }

// Only the last batch is compared, so equal state farther back opens a new batch instead of
// changing the drawing order.
void addBatch(const SceneBatch& batch, SceneDrawList& out) {
    const bool same = !out.batches.empty() && out.batches.back().pipeline == batch.pipeline &&
                      out.batches.back().texture == batch.texture && out.batches.back().sampler == batch.sampler &&
                      out.batches.back().alphaTest == batch.alphaTest && out.batches.back().stencil == batch.stencil;
    if (!same) {
        out.batches.push_back(batch);
        // The batch starts where the next vertex will land: with 6 vertices stored, first is 6 and
        // the triangle takes 6 to 8.
        out.batches.back().first = static_cast<std::uint32_t>(out.vertices.size());
        out.batches.back().count = 0;
    }
    out.batches.back().count += 3;
}

// A reference of 0 still matters for an opaque triangle: it wipes the marks of a shadowed one
// behind it.
std::uint32_t stencilOf(const SceneTriangle& t, Scene::List list) {
    if (list == Scene::Translucent || !t.words.shadow) return 0;
    return t.words.twoVolumes ? kStencilSecondSet : kStencilDarkened;
}

/// Triangle `t` with the attributes of its parameter set `set`.
void append(const SceneTriangle& t, Scene::List list, bool preSorted, SceneDrawList& out, unsigned set = 0) {
    const std::uint32_t isp = t.words.isp, tsp = t.words.tsp[set];
    SceneBatch batch;
    ScenePipelineKey key = pipelineOf(t, list, preSorted);
    // The key was built from the first set's TSP word, so the blend factors are taken again from
    // the second's.
    if (set == 1) {
        key.kind = ScenePipelineKey::SecondSet;
        key.depthMode = 2; // where the first set's pixels are
        key.depthWrite = false;
        key.srcFactor = dreamcast::tsp_word::srcFactor(tsp);
        key.dstFactor = dreamcast::tsp_word::dstFactor(tsp);
    }
    batch.pipeline = key.packed();
    batch.texture = dreamcast::isp_word::textured(isp) ? (set == 1 ? t.texture1 : t.texture) : dreamcast::kNoSceneTexture;
    batch.sampler = SceneSamplerKey::of(tsp).index();
    batch.alphaTest = list == Scene::PunchThrough;
    // 2 | 8 = 10 passes only where the pixel is in shadow and also marked for the second set.
    batch.stencil = set == 1 ? (2 | kStencilSecondSet) : stencilOf(t, list);
    addBatch(batch, out);
    // Without Gouraud shading a triangle takes its last vertex's colours.
    const bool gouraud = dreamcast::isp_word::gouraud(isp);
    for (const dreamcast::Vertex& v : t.v) {
        const dreamcast::Vertex& colours = gouraud ? v : t.v[2];
        out.vertices.push_back(
            {v.x, v.y, v.z, v.u[set], v.v[set], colours.base[set], colours.offset[set], isp, tsp});
    }
}

/// A pass over the whole picture.
void appendWhole(unsigned kind, std::uint32_t stencil, SceneDrawList& out) {
    SceneBatch batch;
    ScenePipelineKey key;
    key.kind = kind;
    key.depthWrite = false;
    key.blend = kind == ScenePipelineKey::Darken;
    batch.pipeline = key.packed();
    batch.stencil = stencil;
    addBatch(batch, out);
    // One oversized triangle covers every pixel with x + y below 8176, so there is no inner edge.
    for (auto [x, y] : {std::pair{-16.0f, -16.0f}, {8192.0f, -16.0f}, {-16.0f, 8192.0f}})
        out.vertices.push_back({x, y, 1.0f, 0, 0, 0, 0, 0, 0});
}

// Faces gather in stencil bit 0 until one with mode 1 or 2 ends the volume and its result goes
// into the shadow bit.
void appendVolumes(const Scene& scene, SceneDrawList& out) {
    if (scene.opaqueVolumes.empty()) return;
    ScenePipelineKey faceKey;
    faceKey.kind = ScenePipelineKey::VolumeFace;
    faceKey.depthMode = 4; // a face in front of the pixel
    faceKey.depthWrite = false;
    for (const dreamcast::SceneVolumeTriangle& face : scene.opaqueVolumes) {
        SceneBatch batch;
        batch.pipeline = faceKey.packed();
        addBatch(batch, out);
        for (int i = 0; i < 3; ++i) out.vertices.push_back({face.x[i], face.y[i], face.z[i], 0, 0, 0, 0, 0, 0});
        if (face.mode != 1 && face.mode != 2) continue;
        // The stencil reference 3 compares bit 0 as set and writes bit 1; 2 compares it clear.
        appendWhole(face.mode == 1 ? ScenePipelineKey::VolumeInside : ScenePipelineKey::VolumeOutside,
                    face.mode == 1 ? 3u : 2u, out);
        // Without this the next volume would start from this one's leftover inside bits.
        appendWhole(ScenePipelineKey::ClearInside, 0, out);
    }
    appendWhole(ScenePipelineKey::Darken, 2 | kStencilDarkened, out);
    // These come last because they need the shadow bits of all the volumes.
    for (Scene::List list : {Scene::Opaque, Scene::PunchThrough})
        for (const SceneTriangle& t : scene.lists[list])
            if (t.words.shadow && t.words.twoVolumes) append(t, list, scene.preSorted, out, 1);
}

} // namespace

SceneSamplerKey SceneSamplerKey::of(std::uint32_t tsp) {
    using namespace dreamcast;
    SceneSamplerKey key;
    // Any nonzero filter value counts as bilinear.
    key.bilinear = ((tsp >> kTspFilterShift) & 3u) != 0;
    key.u = axisMode(tsp, kTspClampU, kTspFlipU);
    key.v = axisMode(tsp, kTspClampV, kTspFlipV);
    return key;
}

ScenePipelineKey pipelineOf(const SceneTriangle& t, Scene::List list, bool preSorted) {
    const std::uint32_t isp = t.words.isp, tsp = t.words.tsp[0];
    ScenePipelineKey key;
    key.depthWrite = !dreamcast::isp_word::zWriteDisable(isp);
    switch (list) {
    case Scene::Opaque: key.depthMode = dreamcast::isp_word::depthMode(isp); break;
    case Scene::PunchThrough:
        // Always "greater or equal", as the software renderer draws them.
        key.depthMode = 6;
        break;
    default:
        // Sorted ones are tested against the opaque depth alone, and write none.
        key.depthMode = preSorted ? dreamcast::isp_word::depthMode(isp) : 6;
        key.depthWrite = preSorted && key.depthWrite;
        break;
    }
    // Opaque keys keep the default factors, so differing factor bits don't split their batches.
    if (list != Scene::Opaque) {
        key.blend = true;
        key.srcFactor = dreamcast::tsp_word::srcFactor(tsp);
        key.dstFactor = dreamcast::tsp_word::dstFactor(tsp);
    }
    return key;
}

void buildSceneDraws(const Scene& scene, SceneDrawList& out) {
    out.vertices.clear();
    out.batches.clear();
    for (const SceneTriangle& t : scene.lists[Scene::Opaque]) append(t, Scene::Opaque, scene.preSorted, out);
    for (const SceneTriangle& t : scene.lists[Scene::PunchThrough]) append(t, Scene::PunchThrough, scene.preSorted, out);
    appendVolumes(scene, out);
    const auto& translucent = scene.lists[Scene::Translucent];
    if (scene.preSorted) {
        for (const SceneTriangle& t : translucent) append(t, Scene::Translucent, true, out);
        return;
    }
    // Indices are sorted because the scene is const. Ties keep list order: depths 0.5, 0.1, 0.5
    // give 1, 0, 2.
    std::vector<std::uint32_t> order(translucent.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return meanDepth(translucent[a]) < meanDepth(translucent[b]);
    });
    for (std::uint32_t i : order) append(translucent[i], Scene::Translucent, false, out);
}

} // namespace dm::game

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

unsigned axisMode(std::uint32_t tsp, std::uint32_t clamp, std::uint32_t flip) {
    if ((tsp & clamp) != 0) return 1;
    return (tsp & flip) != 0 ? 2 : 0;
}

float meanDepth(const SceneTriangle& t) { return (t.v[0].z + t.v[1].z + t.v[2].z) / 3.0f; }

void append(const SceneTriangle& t, Scene::List list, bool preSorted, SceneDrawList& out) {
    const std::uint32_t isp = t.words.isp, tsp = t.words.tsp[0];
    SceneBatch batch;
    batch.pipeline = pipelineOf(t, list, preSorted).packed();
    batch.texture = dreamcast::isp_word::textured(isp) ? t.texture : dreamcast::kNoSceneTexture;
    batch.sampler = SceneSamplerKey::of(tsp).index();
    batch.alphaTest = list == Scene::PunchThrough;
    const bool same = !out.batches.empty() && out.batches.back().pipeline == batch.pipeline &&
                      out.batches.back().texture == batch.texture && out.batches.back().sampler == batch.sampler &&
                      out.batches.back().alphaTest == batch.alphaTest;
    if (!same) {
        batch.first = static_cast<std::uint32_t>(out.vertices.size());
        out.batches.push_back(batch);
    }
    out.batches.back().count += 3;
    // Without Gouraud shading a triangle takes its last vertex's colours.
    const bool gouraud = dreamcast::isp_word::gouraud(isp);
    for (const dreamcast::Vertex& v : t.v) {
        const dreamcast::Vertex& colours = gouraud ? v : t.v[2];
        out.vertices.push_back({v.x, v.y, v.z, v.u[0], v.v[0], colours.base[0], colours.offset[0], isp, tsp});
    }
}

} // namespace

SceneSamplerKey SceneSamplerKey::of(std::uint32_t tsp) {
    using namespace dreamcast;
    SceneSamplerKey key;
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
    const auto& translucent = scene.lists[Scene::Translucent];
    if (scene.preSorted) {
        for (const SceneTriangle& t : translucent) append(t, Scene::Translucent, true, out);
        return;
    }
    std::vector<std::uint32_t> order(translucent.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return meanDepth(translucent[a]) < meanDepth(translucent[b]);
    });
    for (std::uint32_t i : order) append(translucent[i], Scene::Translucent, false, out);
}

} // namespace dm::game

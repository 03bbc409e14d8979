/*
 * Turns one render's registers and video RAM into a Scene, and tracks which framebuffers such
 * renders may be drawn to on the device. capture() resets the per-render state, walks the region
 * array, gathers modifier volumes and triangles once each, and calls texture() for the textured
 * ones it keeps. seen_, sceneTextures_, volumes_ and volumeOrder_ serve one render, while copies_
 * and serial_ carry over to the next. In SceneTargets, shown() collects framebuffer addresses,
 * rendered() marks those a scene samples, and wanted() answers from both.
 */
#include "dreamcast/pvr/scene_capture.hpp"

#include "dreamcast/pvr/fog.hpp"
#include "dreamcast/pvr/isp.hpp"
#include "dreamcast/pvr/tsp.hpp"
#include "dreamcast/pvr/video_ram.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dm::dreamcast {
namespace {

/// Renders a texture copy may go unused before it is dropped.
constexpr std::uint64_t kCopyKeptRenders = 120;

// The same triangle gets the same key in every tile that lists it, which is what removes the
// repeats. Only the low eight bits are free for inPolygon; a larger value would run into the
// source bits.
std::uint64_t triangleKey(const Triangle& t) { return (std::uint64_t{t.source} << 8) | t.inPolygon; }

SceneVolumeTriangle faceOf(const Triangle& t) {
    SceneVolumeTriangle face;
    for (int i = 0; i < 3; ++i) {
        face.x[i] = t.v[i].x;
        face.y[i] = t.v[i].y;
        face.z[i] = t.v[i].z;
    }
    face.mode = isp_word::depthMode(t.words.isp);
    return face;
}

// Twice the signed area on the screen: the sign gives the winding, and zero means the corners lie
// on one line.
float crossOf(const Triangle& t) {
    return (t.v[1].x - t.v[0].x) * (t.v[2].y - t.v[0].y) - (t.v[2].x - t.v[0].x) * (t.v[1].y - t.v[0].y);
}

} // namespace

SceneCapture::SceneCapture(const VideoRam& vram, std::function<void(const std::string&)> log)
    : vram_(vram), log_(std::move(log)), textures_(vram) {}

SceneCapture::~SceneCapture() = default;

std::shared_ptr<const Scene> SceneCapture::capture(const RenderRegisters& r) {
    auto scene = std::make_shared<Scene>();
    scene->serial = ++serial_;
    scene->target = r.fbWSof1;
    scene->clipX0 = r.fbXClip & 0x7FFu;
    scene->clipY0 = r.fbYClip & 0x3FFu;
    // The clip's far edges are inclusive, hence the plus one: 639 in bits 26-16 gives a width of
    // 640.
    scene->width = ((r.fbXClip >> 16) & 0x7FFu) + 1;
    scene->height = ((r.fbYClip >> 16) & 0x3FFu) + 1;
    // The stride counts units of 8 bytes: 160 units over 480 lines are 614400 bytes.
    scene->framebufferBytes = (r.fbWLinestride & 0x1FFu) * 8 * scene->height;
    scene->backgroundDepth = std::bit_cast<float>(r.ispBackgndD);
    scene->ptAlphaRef = r.ptAlphaRef & 0xFFu;
    scene->fogColourVertex = r.fogColVert;
    scene->fogColourTable = r.fogColRam;
    scene->fogDensity = FogTable(r.fogDensity, r.fogTable).density();
    scene->fogTable = r.fogTable;
    scene->clampMin = r.fogClampMin;
    scene->clampMax = r.fogClampMax;
    scene->shadowScale = r.fpuShadScale;
    scene->preSorted = (r.ispFeedCfg & 1u) != 0;
    cullValue_ = std::bit_cast<float>(r.fpuCullVal);
    // texture() hands these registers to the cache, so they must be set before the first triangle
    // is read.
    textureRegisters_ = {r.textControl, r.palRamCtrl, r.palette.data()};
    textures_.beginRender();
    sceneTextures_.clear();
    seen_.clear();

    ObjectListReader reader(vram_, log_);
    reader.begin(r);
    // The background plane: ISP_BACKGND_T names its parameters as the
    // software renderer reads them; its colour is its last vertex's.
    const std::uint32_t t = r.ispBackgndT;
    PolygonWords words;
    Vertex plane[3];
    // The colour counts as opaque unless the plane's TSP word uses alpha. If the polygon can't be
    // read, the background stays 0.
    if (reader.polygon((r.paramBase & 0x00F00000u) + ((t >> 3) & 0x1FFFFFu) * 4, (t >> 24) & 7u, false, 3, words,
                       plane))
        scene->background = plane[2].base[0] | (tsp_word::useAlpha(words.tsp[0]) ? 0u : 0xFF000000u);

    for (unsigned index = 0; index < ObjectListReader::kMostRegions; ++index) {
        Region region;
        if (!reader.region(index, region)) break;
        // The flag is one for the whole scene, so a single pre-sorted region with a translucent
        // list sets it for all of them.
        if (region.preSort && region.lists[Region::Translucent] != Region::kEmpty) scene->preSorted = true;
        // A volume is listed in each tile it touches, with the faces that
        // touch the tile and its last face: its faces are gathered under
        // that last one.
        triangles_.clear();
        reader.read(region.lists[Region::OpaqueModifier], triangles_);
        std::size_t first = 0;
        for (std::size_t i = 0; i < triangles_.size(); ++i) {
            const unsigned mode = isp_word::depthMode(triangles_[i].words.isp);
            // Any mode but 1 or 2 is an ordinary face, left for the next closing one. With modes
            // 0, 0, 1, 0, 2, the third triangle closes a volume over the first two, and the fifth
            // closes one over the fourth. Faces after the final closing one join no volume.
            if (mode != 1 && mode != 2) continue;
            const auto [at, added] = volumes_.try_emplace(triangleKey(triangles_[i]));
            Volume& volume = at->second;
            if (added) {
                volumeOrder_.push_back(at->first);
                volume.last = faceOf(triangles_[i]);
            }
            // The keys stop a face that several tiles list from entering its volume twice.
            for (std::size_t f = first; f < i; ++f)
                if (volume.keys.insert(triangleKey(triangles_[f])).second) volume.faces.push_back(faceOf(triangles_[f]));
            first = i + 1;
        }
        for (auto [list, kind] : {std::pair{Region::Opaque, Scene::Opaque}, {Region::PunchThrough, Scene::PunchThrough},
                                  {Region::Translucent, Scene::Translucent}}) {
            triangles_.clear();
            reader.read(region.lists[list], triangles_);
            for (const Triangle& triangle : triangles_) {
                // The key is recorded before the culling test, so a dropped triangle isn't tested
                // again in later tiles. The set spans all three lists: a triangle goes to the
                // first one that names it.
                if (!seen_.insert(triangleKey(triangle)).second) continue;
                const float det = crossOf(triangle);
                // Triangles with infinite or NaN corners and those without area are dropped before
                // the culling test sees them.
                if (!std::isfinite(det) || det == 0.0f || culledAway(det, triangle.odd, triangle.words.isp, cullValue_))
                    continue;
                // The reference stays valid below because texture() adds to scene.textures, not to
                // this list.
                SceneTriangle& out = scene->lists[kind].emplace_back();
                out.words = triangle.words;
                std::copy(std::begin(triangle.v), std::end(triangle.v), out.v);
                if (isp_word::textured(triangle.words.isp)) {
                    out.texture = texture(triangle.words.tcw[0], triangle.words.tsp[0], *scene);
                    if (triangle.words.twoVolumes)
                        out.texture1 = texture(triangle.words.tcw[1], triangle.words.tsp[1], *scene);
                }
            }
        }
        // Tested after the lists are read, as the last region has contents of its own.
        if (region.last) break;
    }
    // The map has no order of its own, so volumeOrder_ gives the order of first appearance. Each
    // closing face follows its volume's other faces, since its mode marks where the volume ends.
    for (std::uint64_t key : volumeOrder_) {
        const Volume& volume = volumes_[key];
        scene->opaqueVolumes.insert(scene->opaqueVolumes.end(), volume.faces.begin(), volume.faces.end());
        scene->opaqueVolumes.push_back(volume.last);
    }
    volumes_.clear();
    volumeOrder_.clear();
    // A copy last used in render 10 is kept through render 130 and dropped in render 131. Scenes
    // already handed out share ownership of their texels, so they keep them.
    std::erase_if(copies_, [this](const auto& entry) { return entry.second.lastUse + kCopyKeptRenders < serial_; });
    return scene;
}

// Returns the texture's index in the scene, adding it on first use in this render. Later uses
// return early from sceneTextures_, when lastUse is already up to date.
std::uint32_t SceneCapture::texture(std::uint32_t tcw, std::uint32_t tsp, Scene& scene) {
    const TextureCache::Found found = textures_.find(tcw, tsp, textureRegisters_);
    const auto known = sceneTextures_.find(found.key);
    if (known != sceneTextures_.end()) return known->second;
    Copy& kept = copies_[found.key];
    kept.lastUse = serial_;
    SceneTexture& copy = kept.texture;
    // A changed version gets a new vector instead of overwriting the old one, which earlier scenes
    // may still share.
    if (!copy.texels || copy.version != found.version) {
        const Texture& decoded = *found.texture;
        const std::uint32_t* texels = decoded.texels(0);
        copy.key = found.key;
        copy.version = found.version;
        copy.width = decoded.width();
        copy.height = decoded.height();
        copy.texels = std::make_shared<const std::vector<std::uint32_t>>(
            texels, texels + std::size_t{copy.width} * copy.height);
    }
    copy.address = found.address;
    copy.bytes = found.bytes;
    const auto index = static_cast<std::uint32_t>(scene.textures.size());
    scene.textures.push_back(copy);
    sceneTextures_.emplace(found.key, index);
    return index;
}

// Keeps the last four distinct addresses in a ring. Showing a remembered address again doesn't
// move it, so after A, B, C, D, A a new address E still replaces A.
void SceneTargets::shown(std::uint32_t fbRSof1) {
    const std::uint32_t address = framebufferAddress(fbRSof1);
    for (unsigned i = 0; i < count_; ++i)
        if (recent_[i] == address) return;
    recent_[next_] = address;
    next_ = (next_ + 1) % kRemembered;
    count_ = std::min(count_ + 1, kRemembered);
}

bool SceneTargets::wanted(std::uint32_t fbWSof1) const {
    const std::uint32_t address = framebufferAddress(fbWSof1);
    // Having been sampled outweighs having been shown: sampled_ is never emptied, so such a
    // framebuffer stays refused even if it is shown again.
    if (std::find(sampled_.begin(), sampled_.end(), address) != sampled_.end()) return false;
    for (unsigned i = 0; i < count_; ++i)
        if (recent_[i] == address) return true;
    return false;
}

// A framebuffer's pixels on the 32-bit path lie, on the 64-bit one, in every
// other word of twice the span, from where its first word goes.
void SceneTargets::rendered(const Scene& scene) {
    for (const SceneTexture& texture : scene.textures) {
        for (unsigned i = 0; i < count_; ++i) {
            // Rounding down to 8 bytes takes in both words of the pair, and the extra 8 bytes at
            // the end make up for it. A framebuffer of 614400 bytes thus spans 1228808 here. The
            // end is 64-bit so that the sum can't wrap.
            const std::uint32_t first = vram64From32(recent_[i]) & ~7u;
            const std::uint64_t end = std::uint64_t{first} + 2ull * scene.framebufferBytes + 8;
            const bool overlaps = texture.address < end && std::uint64_t{texture.address} + texture.bytes > first;
            if (overlaps && std::find(sampled_.begin(), sampled_.end(), recent_[i]) == sampled_.end())
                sampled_.push_back(recent_[i]);
        }
    }
}

} // namespace dm::dreamcast

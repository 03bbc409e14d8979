#pragma once
// A render as plain data, for a renderer on the host's graphics device: the
// registers it needs, each list's triangles once each (the object lists name
// a polygon again in every tile it touches), in the order the lists give
// them, and the textures they sample, decoded; and the opaque modifier
// volumes' triangles, which switch the opaque and punch-through polygons
// they shadow to their second parameter set (or darken them). The
// translucent list's modifier volumes are not in it.
#include "dreamcast/pvr/render_lists.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace dm::dreamcast {

/// A texture, decoded to 0xAARRGGBB texels (mip level 0 only). The texels
/// are shared between scenes while the cache's version stays.
struct SceneTexture {
    std::uint64_t key = 0;
    std::uint64_t version = 0;
    unsigned width = 0, height = 0;
    std::shared_ptr<const std::vector<std::uint32_t>> texels;
    std::uint32_t address = 0, bytes = 0; ///< the video RAM it was read from, in the 64-bit path's order
};

inline constexpr std::uint32_t kNoSceneTexture = 0xFFFFFFFFu;

struct SceneTriangle {
    PolygonWords words;
    Vertex v[3];                            ///< wound as the list gives them
    std::uint32_t texture = kNoSceneTexture; ///< index in Scene::textures
    std::uint32_t texture1 = kNoSceneTexture; ///< set 1's, with two volumes
};

/// A modifier volume's face: the last of a volume says whether the volume
/// shadows what it encloses (mode 1) or what it does not (mode 2).
struct SceneVolumeTriangle {
    float x[3], y[3], z[3];
    unsigned mode = 0; ///< ISP word bits 31-29
};

struct Scene {
    enum List : unsigned { Opaque, PunchThrough, Translucent, kLists };

    std::uint32_t target = 0;      ///< FB_W_SOF1, where the picture goes
    unsigned width = 0, height = 0; ///< of the picture: the clip's right and bottom edges, plus one
    unsigned clipX0 = 0, clipY0 = 0;
    std::uint32_t framebufferBytes = 0; ///< FB_W_LINESTRIDE's bytes times the picture's lines
    float backgroundDepth = 0;      ///< ISP_BACKGND_D
    std::uint32_t background = 0;   ///< the background plane's colour, 0xAARRGGBB
    std::uint32_t ptAlphaRef = 0;   ///< PT_ALPHA_REF's 8 bits
    std::uint32_t fogColourVertex = 0;  ///< FOG_COL_VERT
    std::uint32_t fogColourTable = 0;   ///< FOG_COL_RAM
    float fogDensity = 0;               ///< FOG_DENSITY as a factor of 1/w
    std::array<std::uint32_t, 128> fogTable{}; ///< FOG_TABLE: each entry's start and end weights
    std::uint32_t clampMin = 0, clampMax = 0;  ///< FOG_CLAMP_MIN, FOG_CLAMP_MAX
    /// The translucent list in list order (pre-sorted); else each polygon is
    /// drawn back to front by its mean depth.
    bool preSorted = false;
    std::array<std::vector<SceneTriangle>, kLists> lists;
    std::vector<SceneVolumeTriangle> opaqueVolumes;
    std::uint32_t shadowScale = 0; ///< FPU_SHAD_SCALE: bits 7-0 the shade of set 0 where there is no set 1
    std::vector<SceneTexture> textures;
    std::uint64_t serial = 0; ///< counts renders: a new scene has a new number
};

} // namespace dm::dreamcast

#pragma once
// The image synthesis processor's half of a render: a triangle set up once
// per tile (its three edge functions and the plane of its 1/w depth, with
// the planes of its attributes for the TSP), then walked over the tile's
// pixels it covers, each compared against the tile's depth buffer in one of
// the eight modes of the ISP word's bits 31 to 29.
#include "dreamcast/pvr/render_lists.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace dm::dreamcast {

class Texture;

inline constexpr int kTileSide = 32;
/// Where in a pixel the chip samples coverage, depth and the attributes: at
/// its top left corner, the integer coordinates (a quad from x = 0 with u
/// = 0 there reads texel 0 at pixel 0; KOS's framebuffer-as-texture
/// example counts on it).
inline constexpr float kSampleOffset = 0.0f;
inline constexpr int kTilePixels = kTileSide * kTileSide;

/// A value over the screen as a x + b y + c, in tile coordinates.
struct Plane {
    float a = 0, b = 0, c = 0;
    float at(float x, float y) const { return a * x + b * y + c; }
};

/// What a set of a polygon interpolates: texture coordinates and the base
/// and offset colours (A, R, G, B), each times 1/w so that they come out
/// right in perspective when divided by the 1/w plane.
enum Attribute : unsigned { AttrU, AttrV, AttrBaseA, AttrBaseR, AttrBaseG, AttrBaseB,
                            AttrOffsetA, AttrOffsetR, AttrOffsetG, AttrOffsetB, kAttributes };

struct TriangleSetup {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; ///< the tile pixels it may cover, [x0, x1) x [y0, y1)
    Plane edge[3];                      ///< >= threshold inside
    float threshold[3] = {0, 0, 0};     ///< 0 on a top or left edge, else the least positive float
    Plane invW;
    PolygonWords words;
    bool flat = true;                       ///< colours of the last vertex, not interpolated
    std::uint32_t flatBase[2] = {0, 0}, flatOffset[2] = {0, 0};
    Plane attr[2][kAttributes];
    const Texture* texture[2] = {nullptr, nullptr};
    /// Set when every pixel of a set has one colour (flat, untextured,
    /// neither fogged nor clamped): the TSP's answer, worked out once.
    bool constant[2] = {false, false};
    std::uint32_t constantColour[2] = {0, 0};

    bool covers(float px, float py) const {
        return edge[0].at(px, py) >= threshold[0] && edge[1].at(px, py) >= threshold[1] &&
               edge[2].at(px, py) >= threshold[2];
    }
};

/// A modifier volume's triangle: the last of a volume says whether the
/// volume includes (1) or excludes (2) what it encloses.
struct VolumeTriangle {
    TriangleSetup setup;
    bool covers = false; ///< touches this tile
    unsigned mode = 0;   ///< ISP word bits 31-29
};

/// Whether the ISP word's culling mode drops a triangle whose vertices'
/// cross product is `det` (positive: clockwise on the screen, y down);
/// `odd` for an odd triangle of a strip. `cullValue` is FPU_CULL_VAL.
bool culledAway(float det, bool odd, std::uint32_t isp, float cullValue);

/// Sets `t` up for the tile whose top left pixel is (originX, originY);
/// false if it is culled, degenerate or misses the tile. `cullValue` is
/// FPU_CULL_VAL as a float. A background plane covers the whole tile.
bool setupTriangle(const Triangle& t, int originX, int originY, float cullValue, bool background,
                   TriangleSetup& out);

/// Whether depth `z` passes against the stored `stored` in ISP mode `mode`;
/// greater 1/w is nearer.
inline bool depthPasses(unsigned mode, float z, float stored) {
    switch (mode & 7u) {
    case 0: return false;
    case 1: return z < stored;
    case 2: return z == stored;
    case 3: return z <= stored;
    case 4: return z > stored;
    case 5: return z != stored;
    case 6: return z >= stored;
    default: return true;
    }
}

/// The pixels of row `y` the triangle covers, [first, last), solved from
/// the edges: a sample point exactly on an edge belongs to the triangle
/// only if the edge is a top or left one.
inline bool rowSpan(const TriangleSetup& s, int y, int& first, int& last) {
    const float py = static_cast<float>(y) + kSampleOffset;
    float lo = static_cast<float>(s.x0), hi = static_cast<float>(s.x1);
    for (int i = 0; i < 3; ++i) {
        const Plane& e = s.edge[i];
        const float k = e.b * py + e.c;
        if (e.a == 0.0f) {
            if (k < s.threshold[i]) return false;
            continue;
        }
        // Where the edge crosses the row, as a pixel index (sampled at x + kSampleOffset).
        const float cross = -k / e.a - kSampleOffset; // divided, not multiplied by 1/a: exact on whole pixels
        const bool owns = s.threshold[i] == 0.0f;
        if (e.a > 0.0f) lo = std::max(lo, owns ? std::ceil(cross) : std::floor(cross) + 1.0f);
        else hi = std::min(hi, owns ? std::floor(cross) + 1.0f : std::ceil(cross));
    }
    if (!(lo < hi)) return false;
    first = static_cast<int>(lo);
    last = static_cast<int>(hi);
    return true;
}

/// Walks the triangle's pixels through the depth test `passes(z, stored)`
/// alone, writing its tag (and its depth unless `write` is false) where it
/// passes: the opaque list's inner loop.
template <class Passes>
inline void depthAndTag(const TriangleSetup& s, float* depth, std::uint32_t* tag, std::uint32_t id, bool write,
                        Passes passes) {
    for (int y = s.y0; y < s.y1; ++y) {
        int first, last;
        if (!rowSpan(s, y, first, last)) continue;
        const float dz = s.invW.a;
        float z = s.invW.at(static_cast<float>(first) + kSampleOffset, static_cast<float>(y) + kSampleOffset);
        float* d = depth + y * kTileSide;
        std::uint32_t* t = tag + y * kTileSide;
        // Without branches, so that the compiler can take several pixels a step.
        if (write) {
            for (int x = first; x < last; ++x) {
                const float zx = z + dz * static_cast<float>(x - first);
                const bool pass = passes(zx, d[x]);
                d[x] = pass ? zx : d[x];
                t[x] = pass ? id : t[x];
            }
        } else {
            for (int x = first; x < last; ++x) {
                const float zx = z + dz * static_cast<float>(x - first);
                t[x] = passes(zx, d[x]) ? id : t[x];
            }
        }
    }
}

/// The same for the depth mode `mode`, each mode its own loop.
inline void depthAndTag(const TriangleSetup& s, unsigned mode, float* depth, std::uint32_t* tag, std::uint32_t id,
                        bool write) {
    switch (mode & 7u) {
    case 0: return;
    case 1: return depthAndTag(s, depth, tag, id, write, [](float z, float d) { return z < d; });
    case 2: return depthAndTag(s, depth, tag, id, write, [](float z, float d) { return z == d; });
    case 3: return depthAndTag(s, depth, tag, id, write, [](float z, float d) { return z <= d; });
    case 4: return depthAndTag(s, depth, tag, id, write, [](float z, float d) { return z > d; });
    case 5: return depthAndTag(s, depth, tag, id, write, [](float z, float d) { return z != d; });
    case 6: return depthAndTag(s, depth, tag, id, write, [](float z, float d) { return z >= d; });
    default: return depthAndTag(s, depth, tag, id, write, [](float, float) { return true; });
    }
}

/// Calls `pixel(index, x, y, z)` for each tile pixel the set-up triangle
/// covers (index = y * 32 + x).
template <class Pixel> inline void rasterize(const TriangleSetup& s, Pixel&& pixel) {
    for (int y = s.y0; y < s.y1; ++y) {
        int first, last;
        if (!rowSpan(s, y, first, last)) continue;
        float z = s.invW.at(static_cast<float>(first) + kSampleOffset, static_cast<float>(y) + kSampleOffset);
        for (int x = first; x < last; ++x, z += s.invW.a) pixel(y * kTileSide + x, x, y, z);
    }
}

} // namespace dm::dreamcast

#pragma once
// The image synthesis processor's half of a render: a triangle set up once
// per tile (its three edge functions and the plane of its 1/w depth, with
// the planes of its attributes for the TSP), then walked over the tile's
// pixels it covers, each compared against the tile's depth buffer in one of
// the eight modes of the ISP word's bits 31 to 29.
#include "dreamcast/pvr/render_lists.hpp"

#include <cstdint>
#include <limits>

namespace dm::dreamcast {

class Texture;

inline constexpr int kTileSize = 32;
inline constexpr int kTilePixels = kTileSize * kTileSize;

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

/// Calls `pixel(index, x, y, z)` for each tile pixel the set-up triangle
/// covers (index = y * 32 + x; the sample point is the pixel's centre).
template <class Pixel> inline void rasterize(const TriangleSetup& s, Pixel&& pixel) {
    for (int y = s.y0; y < s.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        float px = static_cast<float>(s.x0) + 0.5f;
        float e0 = s.edge[0].at(px, py), e1 = s.edge[1].at(px, py), e2 = s.edge[2].at(px, py);
        float z = s.invW.at(px, py);
        for (int x = s.x0; x < s.x1; ++x) {
            if (e0 >= s.threshold[0] && e1 >= s.threshold[1] && e2 >= s.threshold[2])
                pixel(y * kTileSize + x, x, y, z);
            e0 += s.edge[0].a;
            e1 += s.edge[1].a;
            e2 += s.edge[2].a;
            z += s.invW.a;
        }
    }
}

} // namespace dm::dreamcast

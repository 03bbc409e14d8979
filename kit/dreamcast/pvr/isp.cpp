#include "dreamcast/pvr/isp.hpp"

#include <algorithm>
#include <cmath>

namespace dm::dreamcast {
namespace {

struct ScreenPoint {
    float x, y;
};

/// The plane through (p[i], value[i]).
Plane planeThrough(const ScreenPoint p[3], const float value[3], float det) {
    const float dx1 = p[1].x - p[0].x, dy1 = p[1].y - p[0].y;
    const float dx2 = p[2].x - p[0].x, dy2 = p[2].y - p[0].y;
    const float dv1 = value[1] - value[0], dv2 = value[2] - value[0];
    Plane plane;
    if (det == 0.0f) {
        plane.c = value[0];
        return plane;
    }
    plane.a = (dv1 * dy2 - dv2 * dy1) / det;
    plane.b = (dx1 * dv2 - dx2 * dv1) / det;
    plane.c = value[0] - plane.a * p[0].x - plane.b * p[0].y;
    return plane;
}

float colourChannel(std::uint32_t argb, unsigned shift) { return static_cast<float>((argb >> shift) & 0xFFu); }

} // namespace

// Culling sees the winding the strip's first triangle has: every other
// triangle of a strip is wound the other way round.
bool culledAway(float det, bool odd, std::uint32_t isp, float cullValue) {
    const float facing = odd ? -det : det;
    const unsigned cull = isp_word::cullMode(isp);
    if (cull != 0 && std::fabs(det) < cullValue) return true;
    if (cull == 2 && facing < 0) return true;
    return cull == 3 && facing > 0;
}

bool setupTriangle(const Triangle& t, int originX, int originY, float cullValue, bool background,
                   TriangleSetup& out) {
    const float ox = static_cast<float>(originX), oy = static_cast<float>(originY);
    const ScreenPoint p[3] = {{t.v[0].x - ox, t.v[0].y - oy}, {t.v[1].x - ox, t.v[1].y - oy},
                        {t.v[2].x - ox, t.v[2].y - oy}};
    for (const ScreenPoint& q : p)
        if (!std::isfinite(q.x) || !std::isfinite(q.y)) return false;
    const float det = (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[2].x - p[0].x) * (p[1].y - p[0].y);
    if (!std::isfinite(det)) return false;
    // A background plane whose vertices say nothing of its slope is level.
    if (det == 0.0f && !background) return false;
    const std::uint32_t isp = t.words.isp;
    if (!background && culledAway(det, t.odd, isp, cullValue)) return false;

    out.words = t.words;
    if (background) {
        out.x0 = out.y0 = 0;
        out.x1 = out.y1 = kTileSide;
    } else {
        const float minX = std::min({p[0].x, p[1].x, p[2].x}), maxX = std::max({p[0].x, p[1].x, p[2].x});
        const float minY = std::min({p[0].y, p[1].y, p[2].y}), maxY = std::max({p[0].y, p[1].y, p[2].y});
        // Sample points inside [min, max].
        auto clampTile = [](float v) { return static_cast<int>(std::clamp(v, -1.0f, float{kTileSide + 1})); };
        out.x0 = std::max(0, clampTile(std::ceil(minX - kSampleOffset)));
        out.y0 = std::max(0, clampTile(std::ceil(minY - kSampleOffset)));
        out.x1 = std::min(kTileSide, clampTile(std::floor(maxX - kSampleOffset)) + 1);
        out.y1 = std::min(kTileSide, clampTile(std::floor(maxY - kSampleOffset)) + 1);
        if (out.x0 >= out.x1 || out.y0 >= out.y1) return false;
        // Edge i runs from vertex i to vertex i+1; the inside is positive.
        const float sign = det > 0 ? 1.0f : -1.0f;
        for (int i = 0; i < 3; ++i) {
            const ScreenPoint& a = p[i];
            const ScreenPoint& b = p[(i + 1) % 3];
            Plane& e = out.edge[i];
            e.a = -(b.y - a.y) * sign;
            e.b = (b.x - a.x) * sign;
            e.c = -(e.a * a.x + e.b * a.y);
            // A top edge (horizontal, the inside below) or a left edge (the
            // inside to its right) owns the sample points on it.
            const bool topLeft = e.a > 0.0f || (e.a == 0.0f && e.b > 0.0f);
            out.threshold[i] = topLeft ? 0.0f : std::numeric_limits<float>::min();
        }
    }
    if (background) {
        for (int i = 0; i < 3; ++i) {
            out.edge[i] = Plane{0, 0, 1};
            out.threshold[i] = 0;
        }
    }

    const float w[3] = {t.v[0].z, t.v[1].z, t.v[2].z};
    out.invW = planeThrough(p, w, det);
    const unsigned sets = t.words.twoVolumes ? 2 : 1;
    // Gouraud shading of three equal colours is flat shading, without the
    // colours' planes to evaluate at every pixel.
    const bool offsetUsed = isp_word::textured(isp) && isp_word::offset(isp);
    bool uniform = true;
    for (unsigned set = 0; set < sets; ++set)
        for (int i = 0; i < 2; ++i)
            uniform = uniform && t.v[i].base[set] == t.v[2].base[set] &&
                      (!offsetUsed || t.v[i].offset[set] == t.v[2].offset[set]);
    out.flat = !isp_word::gouraud(isp) || uniform;
    for (unsigned set = 0; set < sets; ++set) {
        // A flat polygon takes the colours of its last vertex.
        out.flatBase[set] = t.v[2].base[set];
        out.flatOffset[set] = t.v[2].offset[set];
        float values[kAttributes][3];
        for (int i = 0; i < 3; ++i) {
            const Vertex& v = t.v[i];
            values[AttrU][i] = v.u[set] * w[i];
            values[AttrV][i] = v.v[set] * w[i];
            for (unsigned c = 0; c < 4; ++c) {
                values[AttrBaseA + c][i] = colourChannel(v.base[set], 24 - 8 * c) * w[i];
                values[AttrOffsetA + c][i] = colourChannel(v.offset[set], 24 - 8 * c) * w[i];
            }
        }
        const unsigned count = out.flat ? AttrBaseA : kAttributes;
        for (unsigned a = 0; a < count; ++a) out.attr[set][a] = planeThrough(p, values[a], det);
    }
    if (sets == 1) {
        out.flatBase[1] = out.flatBase[0];
        out.flatOffset[1] = out.flatOffset[0];
        for (unsigned a = 0; a < kAttributes; ++a) out.attr[1][a] = out.attr[0][a];
    }
    out.texture[0] = out.texture[1] = nullptr;
    return true;
}

} // namespace dm::dreamcast

#include "dreamcast/pvr/tsp.hpp"

#include "dreamcast/pvr/texture.hpp"

#include <algorithm>
#include <cmath>

namespace dm::dreamcast {
namespace {

struct Colour {
    int a, r, g, b;
};

Colour unpack(std::uint32_t argb) {
    return {static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFFu),
            static_cast<int>((argb >> 8) & 0xFFu), static_cast<int>(argb & 0xFFu)};
}

std::uint32_t pack(Colour c) {
    auto sat = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return (sat(c.a) << 24) | (sat(c.r) << 16) | (sat(c.g) << 8) | sat(c.b);
}

/// a * b / 256 with b = 255 counting as 256, as the chip's 8-bit multipliers do.
int mul(int a, int b) { return (a * (b + (b >> 7))) >> 8; }

int interpolated(const Plane& p, float px, float py, float w) {
    const float v = p.at(px, py) * w;
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<int>(v + 0.5f);
}

Colour interpolate(const Plane* planes, float px, float py, float w) {
    return {interpolated(planes[0], px, py, w), interpolated(planes[1], px, py, w),
            interpolated(planes[2], px, py, w), interpolated(planes[3], px, py, w)};
}

/// The filtered texel under the pixel. A mipmapped texture (TCW bit 31) is
/// sampled at the level of detail the pixel's texel footprint gives: the
/// longer of the texture coordinates' derivatives along x and y, in texels.
std::uint32_t texel(const TspContext& context, const TriangleSetup& s, unsigned set, float u, float v, float w) {
    const Texture* texture = s.texture[set];
    if (!texture || !context.textures) return 0xFFFFFFFFu;
    float lod = 0;
    if (s.words.tcw[set] >> 31) {
        const Plane& pu = s.attr[set][AttrU];
        const Plane& pv = s.attr[set][AttrV];
        const float width = static_cast<float>(texture->width()), height = static_cast<float>(texture->height());
        const float dudx = (pu.a - u * s.invW.a) * w * width, dvdx = (pv.a - v * s.invW.a) * w * height;
        const float dudy = (pu.b - u * s.invW.b) * w * width, dvdy = (pv.b - v * s.invW.b) * w * height;
        const float footprint = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
        lod = footprint > 0.0f ? 0.5f * std::log2(footprint) : 0.0f;
    }
    return context.textures->sample(*texture, u, v, lod, s.words.tsp[set]);
}

Colour clampColour(Colour c, std::uint32_t min, std::uint32_t max) {
    const Colour lo = unpack(min), hi = unpack(max);
    return {std::clamp(c.a, lo.a, std::max(lo.a, hi.a)), std::clamp(c.r, lo.r, std::max(lo.r, hi.r)),
            std::clamp(c.g, lo.g, std::max(lo.g, hi.g)), std::clamp(c.b, lo.b, std::max(lo.b, hi.b))};
}

Colour towards(Colour c, std::uint32_t fogArgb, int weight) {
    const Colour f = unpack(fogArgb);
    const int k = weight + (weight >> 7);
    auto mix = [k](int from, int to) { return (from * (256 - k) + to * k) >> 8; };
    return {c.a, mix(c.r, f.r), mix(c.g, f.g), mix(c.b, f.b)};
}

} // namespace

std::uint32_t shadePixel(const TspContext& context, const TriangleSetup& s, unsigned set, float px, float py) {
    if (s.constant[set]) return s.constantColour[set];
    const float invW = s.invW.at(px, py);
    const float w = invW != 0.0f ? 1.0f / invW : 0.0f;
    const std::uint32_t tsp = s.words.tsp[set];
    const std::uint32_t isp = s.words.isp;
    const Plane* planes = s.attr[set];
    Colour base = s.flat ? unpack(s.flatBase[set]) : interpolate(planes + AttrBaseA, px, py, w);
    const bool textured = isp_word::textured(isp);
    Colour offset{0, 0, 0, 0};
    if (textured && isp_word::offset(isp))
        offset = s.flat ? unpack(s.flatOffset[set]) : interpolate(planes + AttrOffsetA, px, py, w);
    if (!tsp_word::useAlpha(tsp)) base.a = 255;

    Colour c = base;
    if (textured) {
        const float u = planes[AttrU].at(px, py) * w, v = planes[AttrV].at(px, py) * w;
        Colour t = unpack(texel(context, s, set, u, v, w));
        if (tsp_word::ignoreTextureAlpha(tsp)) t.a = 255;
        switch (tsp_word::shading(tsp)) {
        case 0: c = {t.a, t.r, t.g, t.b}; break; // decal
        case 1: c = {t.a, mul(t.r, base.r), mul(t.g, base.g), mul(t.b, base.b)}; break; // modulate
        case 2: // decal alpha: the texture over the base colour by its alpha
            c = {base.a, mul(t.r, t.a) + mul(base.r, 255 - t.a), mul(t.g, t.a) + mul(base.g, 255 - t.a),
                 mul(t.b, t.a) + mul(base.b, 255 - t.a)};
            break;
        default: c = {mul(t.a, base.a), mul(t.r, base.r), mul(t.g, base.g), mul(t.b, base.b)}; break;
        }
        c.r = std::min(255, c.r + offset.r);
        c.g = std::min(255, c.g + offset.g);
        c.b = std::min(255, c.b + offset.b);
    }
    const RenderRegisters& r = *context.registers;
    if (tsp_word::colourClamp(tsp)) c = clampColour(c, r.fogClampMin, r.fogClampMax);
    switch (tsp_word::fog(tsp)) {
    case FogTableMode: c = towards(c, r.fogColRam, static_cast<int>(context.fog.at(invW))); break;
    case FogVertex: c = towards(c, r.fogColVert, offset.a); break;
    case FogTable2: {
        const Colour f = unpack(r.fogColRam);
        c = {static_cast<int>(context.fog.at(invW)), f.r, f.g, f.b};
        break;
    }
    default: break;
    }
    return pack(c);
}

namespace {

/// A blend factor for one channel, 0 to 256.
int factor(unsigned code, int other, int srcAlpha, int dstAlpha) {
    int k;
    switch (code & 7u) {
    case 0: return 0;
    case 1: return 256;
    case 2: k = other; break;
    case 3: k = 255 - other; break;
    case 4: k = srcAlpha; break;
    case 5: k = 255 - srcAlpha; break;
    case 6: k = dstAlpha; break;
    default: k = 255 - dstAlpha; break;
    }
    return k == 255 ? 256 : k;
}

} // namespace

std::uint32_t blendPixel(std::uint32_t tsp, std::uint32_t src, std::uint32_t dst) {
    const Colour s = unpack(src), d = unpack(dst);
    const unsigned sf = tsp_word::srcFactor(tsp), df = tsp_word::dstFactor(tsp);
    auto channel = [&](int sv, int dv) {
        const int ks = factor(sf, dv, s.a, d.a);
        const int kd = factor(df, sv, s.a, d.a);
        return std::min(255, ((sv * ks) >> 8) + ((dv * kd) >> 8));
    };
    return pack({channel(s.a, d.a), channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b)});
}

std::uint32_t scaleIntensity(std::uint32_t argb, std::uint32_t shadScale) {
    const int k = static_cast<int>(shadScale & 0xFFu);
    const Colour c = unpack(argb);
    return pack({c.a, (c.r * k) >> 8, (c.g * k) >> 8, (c.b * k) >> 8});
}

} // namespace dm::dreamcast

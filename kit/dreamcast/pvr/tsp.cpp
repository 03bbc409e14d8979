#include "dreamcast/pvr/tsp.hpp"

#include "dreamcast/pvr/texture.hpp"

#include <algorithm>
#include <cmath>

namespace dm::dreamcast {
namespace {

struct Rgba {
    int a, r, g, b;
};

Rgba toRgba(std::uint32_t argb) {
    return {static_cast<int>(argb >> 24), static_cast<int>((argb >> 16) & 0xFFu),
            static_cast<int>((argb >> 8) & 0xFFu), static_cast<int>(argb & 0xFFu)};
}

std::uint32_t fromRgba(Rgba c) {
    auto sat = [](int v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); };
    return (sat(c.a) << 24) | (sat(c.r) << 16) | (sat(c.g) << 8) | sat(c.b);
}

/// a * b / 256 with b = 255 counting as 256, as the chip's 8-bit multipliers do.
int mul8(int a, int b) { return (a * (b + (b >> 7))) >> 8; }

int interpolateChannel(const Plane& p, float px, float py, float w) {
    const float v = p.at(px, py) * w;
    if (!(v > 0.0f)) return 0;
    return v >= 255.0f ? 255 : static_cast<int>(v + 0.5f);
}

Rgba interpolateRgba(const Plane* planes, float px, float py, float w) {
    return {interpolateChannel(planes[0], px, py, w), interpolateChannel(planes[1], px, py, w),
            interpolateChannel(planes[2], px, py, w), interpolateChannel(planes[3], px, py, w)};
}

/// The filtered sampleTexel under the pixel. A mipmapped texture (TCW bit 31) is
/// sampled at the level of detail the pixel's sampleTexel footprint gives: the
/// longer of the texture coordinates' derivatives along x and y, in texels.
std::uint32_t sampleTexel(const TspContext& context, const TriangleSetup& s, unsigned set, float u, float v, float w) {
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

/// A bump map's texel format (TCW bits 29-27).
bool isBumpMap(std::uint32_t tcw) { return ((tcw >> 27) & 7u) == 4; }

/// A bump map texel holds the surface normal's elevation S (high byte, a
/// quarter turn over 256 steps) and rotation R (low byte, a full turn); the
/// offset colour holds the light: K1 (alpha), K2 (red), K3 (green) and its
/// rotation Q (blue). The intensity K1 + K2 sin S + K3 cos S cos(R - Q)
/// becomes the texel, in all four channels.
Rgba bumpIntensity(std::uint32_t texel, Rgba light) {
    constexpr float kTurn = 6.28318531f;
    const float elevation = static_cast<float>((texel >> 8) & 0xFFu) * (kTurn / 4.0f / 256.0f);
    const float rotation = static_cast<float>(texel & 0xFFu) * (kTurn / 256.0f);
    const float q = static_cast<float>(light.b) * (kTurn / 256.0f);
    const float intensity = static_cast<float>(light.a) + static_cast<float>(light.r) * std::sin(elevation) +
                            static_cast<float>(light.g) * std::cos(elevation) * std::cos(rotation - q);
    const int i = std::clamp(static_cast<int>(intensity + 0.5f), 0, 255);
    return {i, i, i, i};
}

Rgba clampColour(Rgba c, std::uint32_t min, std::uint32_t max) {
    const Rgba lo = toRgba(min), hi = toRgba(max);
    return {std::clamp(c.a, lo.a, std::max(lo.a, hi.a)), std::clamp(c.r, lo.r, std::max(lo.r, hi.r)),
            std::clamp(c.g, lo.g, std::max(lo.g, hi.g)), std::clamp(c.b, lo.b, std::max(lo.b, hi.b))};
}

Rgba fogTowards(Rgba c, std::uint32_t fogArgb, int weight) {
    const Rgba f = toRgba(fogArgb);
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
    Rgba base = s.flat ? toRgba(s.flatBase[set]) : interpolateRgba(planes + AttrBaseA, px, py, w);
    const bool textured = isp_word::textured(isp);
    Rgba offset{0, 0, 0, 0};
    if (textured && isp_word::offset(isp))
        offset = s.flat ? toRgba(s.flatOffset[set]) : interpolateRgba(planes + AttrOffsetA, px, py, w);
    if (!tsp_word::useAlpha(tsp)) base.a = 255;

    Rgba c = base;
    if (textured) {
        const float u = planes[AttrU].at(px, py) * w, v = planes[AttrV].at(px, py) * w;
        const std::uint32_t texel = sampleTexel(context, s, set, u, v, w);
        const bool bump = isBumpMap(s.words.tcw[set]);
        Rgba t = bump ? bumpIntensity(texel, offset) : toRgba(texel);
        if (bump) offset = {0, 0, 0, 0}; // it held the light, not a colour to add
        if (tsp_word::ignoreTextureAlpha(tsp)) t.a = 255;
        switch (tsp_word::shading(tsp)) {
        case 0: c = {t.a, t.r, t.g, t.b}; break; // decal
        case 1: c = {t.a, mul8(t.r, base.r), mul8(t.g, base.g), mul8(t.b, base.b)}; break; // modulate
        case 2: // decal alpha: the texture over the base colour by its alpha
            c = {base.a, mul8(t.r, t.a) + mul8(base.r, 255 - t.a), mul8(t.g, t.a) + mul8(base.g, 255 - t.a),
                 mul8(t.b, t.a) + mul8(base.b, 255 - t.a)};
            break;
        default: c = {mul8(t.a, base.a), mul8(t.r, base.r), mul8(t.g, base.g), mul8(t.b, base.b)}; break;
        }
        c.r = std::min(255, c.r + offset.r);
        c.g = std::min(255, c.g + offset.g);
        c.b = std::min(255, c.b + offset.b);
    }
    const RenderRegisters& r = *context.registers;
    if (tsp_word::colourClamp(tsp)) c = clampColour(c, r.fogClampMin, r.fogClampMax);
    switch (tsp_word::fog(tsp)) {
    case FogTableMode: c = fogTowards(c, r.fogColRam, static_cast<int>(context.fog.at(invW))); break;
    case FogVertex: c = fogTowards(c, r.fogColVert, offset.a); break;
    case FogTable2: {
        const Rgba f = toRgba(r.fogColRam);
        c = {static_cast<int>(context.fog.at(invW)), f.r, f.g, f.b};
        break;
    }
    default: break;
    }
    return fromRgba(c);
}

namespace {

/// A blend blendFactor for one channel, 0 to 256.
int blendFactor(unsigned code, int other, int srcAlpha, int dstAlpha) {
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
    const Rgba s = toRgba(src), d = toRgba(dst);
    const unsigned sf = tsp_word::srcFactor(tsp), df = tsp_word::dstFactor(tsp);
    auto channel = [&](int sv, int dv) {
        const int ks = blendFactor(sf, dv, s.a, d.a);
        const int kd = blendFactor(df, sv, s.a, d.a);
        return std::min(255, ((sv * ks) >> 8) + ((dv * kd) >> 8));
    };
    return fromRgba({channel(s.a, d.a), channel(s.r, d.r), channel(s.g, d.g), channel(s.b, d.b)});
}

std::uint32_t scaleIntensity(std::uint32_t argb, std::uint32_t shadScale) {
    const int k = static_cast<int>(shadScale & 0xFFu);
    const Rgba c = toRgba(argb);
    return fromRgba({c.a, (c.r * k) >> 8, (c.g * k) >> 8, (c.b * k) >> 8});
}

} // namespace dm::dreamcast

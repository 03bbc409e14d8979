/*
 * Reads one filtered colour from a decoded texture. sampleTexture picks the path from the TSP
 * filter bits, the number of levels and whether the texture is a bump map; the level of detail
 * plus the D-adjust bias then selects one mip level, or two to blend. Within a level, coordinates
 * are scaled to texels, bounded, floored and wrapped per axis before the texel array is indexed.
 * That order matters: bounding makes the conversion to int valid, and wrapping keeps the index
 * inside the level.
 */
#include "dreamcast/pvr/texture_sampler.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace dm::dreamcast {
namespace {

/// A texel coordinate on one axis of a level 1 << shift texels long.
int wrapCoordinate(int c, unsigned shift, bool clamp, bool flip) {
    // Sizes are powers of two, so masking works as a modulo for negative coordinates too: at size
    // 8, -1 repeats to 7. Flip has a period of two sizes, so 8 mirrors to 7 and -1 to 0. Clamp
    // wins when both bits are set.
    const int size = 1 << shift;
    if (clamp) return std::clamp(c, 0, size - 1);
    if (flip) {
        const int mirrored = c & (2 * size - 1);
        return mirrored < size ? mirrored : 2 * size - 1 - mirrored;
    }
    return c & (size - 1);
}

/// Texture coordinates far outside [0, 1] repeat anyway; this keeps them
/// (and a NaN) in the range of an int.
float boundedCoordinate(float s) {
    // Only a NaN differs from itself; std::clamp would let it through to the int conversion, which
    // is undefined for it.
    if (!(s == s)) return 0.0f;
    return std::clamp(s, -16777216.0f, 16777216.0f);
}

/// floor() of a bounded coordinate, without a call into the C library.
int floorToInt(float s) {
    // The cast truncates towards zero, so negative fractions need one less: -0.25 becomes 0, then
    // -1, while -3.0 stays -3.
    const int i = static_cast<int>(s);
    return s < static_cast<float>(i) ? i - 1 : i;
}

struct SampleAxis {
    unsigned shift;
    bool clamp;
    bool flip;
    int wrap(int c) const { return wrapCoordinate(c, shift, clamp, flip); }
};

SampleAxis axisU(const DecodedTexture::Level& level, std::uint32_t tsp) {
    return {level.widthShift, (tsp & kTspClampU) != 0, (tsp & kTspFlipU) != 0};
}
SampleAxis axisV(const DecodedTexture::Level& level, std::uint32_t tsp) {
    return {level.heightShift, (tsp & kTspClampV) != 0, (tsp & kTspFlipV) != 0};
}

std::uint32_t pointSample(const DecodedTexture& texture, unsigned level, float u, float v, std::uint32_t tsp) {
    const DecodedTexture::Level& l = texture.level(level);
    const int x = axisU(l, tsp).wrap(floorToInt(boundedCoordinate(u * static_cast<float>(l.width))));
    const int y = axisV(l, tsp).wrap(floorToInt(boundedCoordinate(v * static_cast<float>(l.height))));
    // Rows are packed at the level's own width, so a shift finds the row: x = 2, y = 3 in a level
    // 8 wide is texel 26.
    return texture.texels(level)[(static_cast<std::uint32_t>(y) << l.widthShift) + static_cast<std::uint32_t>(x)];
}

/// Texel centres lie half a texel in from their corners.
std::uint32_t bilinearSample(const DecodedTexture& texture, unsigned level, float u, float v, std::uint32_t tsp) {
    const DecodedTexture::Level& l = texture.level(level);
    // At u = 0.5 on a width of 8, s is 3.5, so texels 3 and 4 are mixed with weight 128.
    const float s = boundedCoordinate(u * static_cast<float>(l.width) - 0.5f);
    const float t = boundedCoordinate(v * static_cast<float>(l.height) - 0.5f);
    const int x = floorToInt(s);
    const int y = floorToInt(t);
    // The distance from the floor, in 256ths. It is not negative even when s is: -0.25 floors to
    // -1 and gives 192.
    const auto wx = static_cast<std::uint32_t>((s - static_cast<float>(x)) * 256.0f);
    const auto wy = static_cast<std::uint32_t>((t - static_cast<float>(y)) * 256.0f);
    const SampleAxis au = axisU(l, tsp);
    const SampleAxis av = axisV(l, tsp);
    const auto x0 = static_cast<std::uint32_t>(au.wrap(x));
    // The neighbour is wrapped on its own, so a repeating texture blends its last column with its
    // first, and a clamped one blends the edge texel with itself.
    const auto x1 = static_cast<std::uint32_t>(au.wrap(x + 1));
    const std::uint32_t* row0 = texture.texels(level) + (static_cast<std::uint32_t>(av.wrap(y)) << l.widthShift);
    const std::uint32_t* row1 = texture.texels(level) + (static_cast<std::uint32_t>(av.wrap(y + 1)) << l.widthShift);
    return blendArgb(blendArgb(row0[x0], row0[x1], wx), blendArgb(row1[x0], row1[x1], wx), wy);
}

} // namespace

float mipmapBias(std::uint32_t tsp) {
    static const std::array<float, 16> biases = [] {
        std::array<float, 16> table{};
        // Entry 0 keeps its initial 0.0, since log2(0) would be minus infinity. Entry 2 gives -1,
        // one level sharper, and entry 8 gives +1.
        for (unsigned n = 1; n < 16; ++n) table[n] = std::log2(static_cast<float>(n) / 4.0f);
        return table;
    }();
    return biases[(tsp >> kTspDAdjustShift) & 15u];
}

unsigned mipLevelFor(const DecodedTexture& texture, float lod, std::uint32_t tsp) {
    if (texture.levels() <= 1) return 0;
    // The added half makes the later truncation round to the nearest level: 1.6 without bias
    // selects level 2.
    const float at = lod + mipmapBias(tsp) + 0.5f;
    if (!(at >= 1.0f)) return 0; // a NaN too
    // The cap is applied while still a float, so a huge level of detail cannot overflow the
    // conversion.
    return static_cast<unsigned>(std::min(at, static_cast<float>(texture.levels() - 1)));
}

std::uint32_t sampleTexture(const DecodedTexture& texture, float u, float v, float lod, std::uint32_t tsp) {
    const unsigned filter = (tsp >> kTspFilterShift) & 3u;
    // Bump texels hold two angles, not colour channels, so they are point sampled whatever the
    // filter bits say.
    if (texture.bump()) return pointSample(texture, mipLevelFor(texture, lod, tsp), u, v, tsp) & 0xFFFFu;
    if (filter == 0) return pointSample(texture, mipLevelFor(texture, lod, tsp), u, v, tsp);
    if (filter == 1 || texture.levels() <= 1) return bilinearSample(texture, mipLevelFor(texture, lod, tsp), u, v, tsp);
    const float top = static_cast<float>(texture.levels() - 1);
    // No half is added here, as the fraction becomes the blend weight: 2.25 mixes levels 2 and 3
    // with weight 64.
    float at = lod + mipmapBias(tsp);
    at = at == at ? std::clamp(at, 0.0f, top) : 0.0f;
    const auto level = static_cast<unsigned>(at);
    const float lower = static_cast<float>(level);
    const std::uint32_t near = bilinearSample(texture, level, u, v, tsp);
    // At the smallest level there is no further one to blend with or index.
    if (level + 1 >= texture.levels()) return near;
    const auto weight = static_cast<std::uint32_t>((at - lower) * 256.0f);
    return blendArgb(near, bilinearSample(texture, level + 1, u, v, tsp), weight);
}

} // namespace dm::dreamcast

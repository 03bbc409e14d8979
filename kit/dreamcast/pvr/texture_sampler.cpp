#include "dreamcast/pvr/texture_sampler.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace dm::dreamcast {
namespace {

/// A texel coordinate on one axis of a level 1 << shift texels long.
int wrapCoordinate(int c, unsigned shift, bool clamp, bool flip) {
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
    if (!(s == s)) return 0.0f;
    return std::clamp(s, -16777216.0f, 16777216.0f);
}

struct SampleAxis {
    unsigned shift;
    bool clamp;
    bool flip;
};

std::uint32_t texelAt(const DecodedTexture& texture, unsigned level, const SampleAxis& ax, const SampleAxis& ay, int x, int y) {
    const std::uint32_t* texels = texture.texels(level);
    const int wx = wrapCoordinate(x, ax.shift, ax.clamp, ax.flip);
    const int wy = wrapCoordinate(y, ay.shift, ay.clamp, ay.flip);
    return texels[(static_cast<std::uint32_t>(wy) << ax.shift) + static_cast<std::uint32_t>(wx)];
}

std::uint32_t pointSample(const DecodedTexture& texture, unsigned level, float u, float v, std::uint32_t tsp) {
    const DecodedTexture::Level& l = texture.level(level);
    const SampleAxis ax{l.widthShift, (tsp & kTspClampU) != 0, (tsp & kTspFlipU) != 0};
    const SampleAxis ay{l.heightShift, (tsp & kTspClampV) != 0, (tsp & kTspFlipV) != 0};
    const int x = static_cast<int>(std::floor(boundedCoordinate(u * static_cast<float>(l.width))));
    const int y = static_cast<int>(std::floor(boundedCoordinate(v * static_cast<float>(l.height))));
    return texelAt(texture, level, ax, ay, x, y);
}

/// Texel centres lie half a texel in from their corners.
std::uint32_t bilinearSample(const DecodedTexture& texture, unsigned level, float u, float v, std::uint32_t tsp) {
    const DecodedTexture::Level& l = texture.level(level);
    const SampleAxis ax{l.widthShift, (tsp & kTspClampU) != 0, (tsp & kTspFlipU) != 0};
    const SampleAxis ay{l.heightShift, (tsp & kTspClampV) != 0, (tsp & kTspFlipV) != 0};
    const float s = boundedCoordinate(u * static_cast<float>(l.width) - 0.5f);
    const float t = boundedCoordinate(v * static_cast<float>(l.height) - 0.5f);
    const float fs = std::floor(s);
    const float ft = std::floor(t);
    const int x = static_cast<int>(fs);
    const int y = static_cast<int>(ft);
    const auto wx = static_cast<std::uint32_t>((s - fs) * 256.0f);
    const auto wy = static_cast<std::uint32_t>((t - ft) * 256.0f);
    const std::uint32_t top = blendArgb(texelAt(texture, level, ax, ay, x, y), texelAt(texture, level, ax, ay, x + 1, y), wx);
    const std::uint32_t bottom =
        blendArgb(texelAt(texture, level, ax, ay, x, y + 1), texelAt(texture, level, ax, ay, x + 1, y + 1), wx);
    return blendArgb(top, bottom, wy);
}

} // namespace

float mipmapBias(std::uint32_t tsp) {
    static const std::array<float, 16> biases = [] {
        std::array<float, 16> table{};
        for (unsigned n = 1; n < 16; ++n) table[n] = std::log2(static_cast<float>(n) / 4.0f);
        return table;
    }();
    return biases[(tsp >> kTspDAdjustShift) & 15u];
}

unsigned mipLevelFor(const DecodedTexture& texture, float lod, std::uint32_t tsp) {
    if (texture.levels() <= 1) return 0;
    const float at = std::floor(lod + mipmapBias(tsp) + 0.5f);
    if (!(at > 0.0f)) return 0;
    return static_cast<unsigned>(std::min(at, static_cast<float>(texture.levels() - 1)));
}

std::uint32_t sampleTexture(const DecodedTexture& texture, float u, float v, float lod, std::uint32_t tsp) {
    const unsigned filter = (tsp >> kTspFilterShift) & 3u;
    if (texture.bump()) return pointSample(texture, mipLevelFor(texture, lod, tsp), u, v, tsp) & 0xFFFFu;
    if (filter == 0) return pointSample(texture, mipLevelFor(texture, lod, tsp), u, v, tsp);
    if (filter == 1 || texture.levels() <= 1) return bilinearSample(texture, mipLevelFor(texture, lod, tsp), u, v, tsp);
    const float top = static_cast<float>(texture.levels() - 1);
    float at = lod + mipmapBias(tsp);
    at = at == at ? std::clamp(at, 0.0f, top) : 0.0f;
    const float lower = std::floor(at);
    const auto level = static_cast<unsigned>(lower);
    const std::uint32_t near = bilinearSample(texture, level, u, v, tsp);
    if (level + 1 >= texture.levels()) return near;
    const auto weight = static_cast<std::uint32_t>((at - lower) * 256.0f);
    return blendArgb(near, bilinearSample(texture, level + 1, u, v, tsp), weight);
}

} // namespace dm::dreamcast

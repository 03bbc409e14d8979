#pragma once
// The texture unit's filtering of a decoded texture: the mip level the
// level of detail and the TSP word's D-adjust choose, the texel coordinates
// clamped, mirrored (flip) or repeated per axis, then point, bilinear or
// trilinear filtering. The TSP's super-sample bit (12) is not modelled: the
// texture is read once per pixel.
#include "dreamcast/pvr/texture_decode.hpp"

#include <cstdint>

namespace dm::dreamcast {

/// TSP word bits the sampler reads.
inline constexpr std::uint32_t kTspClampV = 1u << 15;
inline constexpr std::uint32_t kTspClampU = 1u << 16;
inline constexpr std::uint32_t kTspFlipV = 1u << 17;
inline constexpr std::uint32_t kTspFlipU = 1u << 18;
inline constexpr unsigned kTspFilterShift = 13; ///< 0 point, 1 bilinear, 2 and 3 trilinear (passes A and B)
inline constexpr unsigned kTspDAdjustShift = 8; ///< 4 bits, the level of detail times n/4

/// log2 of the level-of-detail factor the D-adjust bits give (0 reads as 4, 1.0).
float mipmapBias(std::uint32_t tsp);

/// The mip level point and bilinear filtering read at `lod` (see TextureCache::sample).
unsigned mipLevelFor(const DecodedTexture& texture, float lod, std::uint32_t tsp);

/// TextureCache::sample for a decoded texture. Either trilinear mode (pass
/// A or B) gives the whole blend of the two nearest levels by the fraction
/// of the level of detail between them; how the chip splits that blend
/// between its two passes is not modelled.
std::uint32_t sampleTexture(const DecodedTexture& texture, float u, float v, float lod, std::uint32_t tsp);

/// `a` to `b` by weight/256 per 8-bit channel.
constexpr std::uint32_t blendArgb(std::uint32_t a, std::uint32_t b, std::uint32_t weight) {
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t rb = (((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight) >> 8) & 0x00FF00FFu;
    const std::uint32_t ag = (((a >> 8) & 0x00FF00FFu) * keep + ((b >> 8) & 0x00FF00FFu) * weight) & 0xFF00FF00u;
    return ag | rb;
}

} // namespace dm::dreamcast

#pragma once
// The texture and shading processor: a pixel's colour from its polygon's
// set-up planes (texture, base and offset colours), the TSP word's shading
// instruction, colour clamp and fog; then the blend of that colour with
// what the tile's accumulation buffer holds, by the TSP word's source and
// destination factors.
#include "dreamcast/pvr/fog.hpp"
#include "dreamcast/pvr/isp.hpp"
#include "dreamcast/pvr/render_registers.hpp"

#include <cstdint>

namespace dm::dreamcast {

/// TSP word bits.
namespace tsp_word {
inline constexpr unsigned srcFactor(std::uint32_t w) { return w >> 29; }
inline constexpr unsigned dstFactor(std::uint32_t w) { return (w >> 26) & 7u; }
inline constexpr bool srcSelect(std::uint32_t w) { return (w >> 25) & 1u; }
inline constexpr bool dstSelect(std::uint32_t w) { return (w >> 24) & 1u; }
inline constexpr unsigned fog(std::uint32_t w) { return (w >> 22) & 3u; }
inline constexpr bool colourClamp(std::uint32_t w) { return (w >> 21) & 1u; }
inline constexpr bool useAlpha(std::uint32_t w) { return (w >> 20) & 1u; }
inline constexpr bool ignoreTextureAlpha(std::uint32_t w) { return (w >> 19) & 1u; }
inline constexpr unsigned shading(std::uint32_t w) { return (w >> 6) & 3u; }
} // namespace tsp_word

/// How the pixel's colour is fogged (TSP word bits 23-22).
enum FogMode : unsigned { FogTableMode = 0, FogVertex = 1, FogNone = 2, FogTable2 = 3 };

class TextureCache;

struct TspContext {
    TspContext(const RenderRegisters& r, const TextureCache* t)
        : registers(&r), fog(r.fogDensity, r.fogTable), textures(t) {}
    const RenderRegisters* registers;
    FogTable fog;
    const TextureCache* textures; ///< samples the textures set up with the polygons
};

/// The colour (0xAARRGGBB) of set `set` of polygon `s` at tile point (px, py).
std::uint32_t shadePixel(const TspContext& context, const TriangleSetup& s, unsigned set, float px, float py);

/// (src * ks >> 8) + (dst * kd >> 8) per channel, with a factor of 255 counting as 256.
std::uint32_t blendPixel(std::uint32_t tsp, std::uint32_t src, std::uint32_t dst);

/// The colour scaled by FPU_SHAD_SCALE's factor (bits 7-0, in 256ths): a
/// shadowed pixel of a polygon without a second parameter set.
std::uint32_t scaleIntensity(std::uint32_t argb, std::uint32_t shadScale);

} // namespace dm::dreamcast

#pragma once
// Video RAM: 8 MiB in two 4 MiB banks. The CPU reaches it through two paths:
// the 64-bit path (area 1 at 0x04000000, textures), on which consecutive
// 32-bit words alternate between the banks, and the 32-bit path (0x05000000,
// framebuffers and the tile accelerator's lists), on which the first bank
// comes whole, then the second. The machine keeps the bytes in the 64-bit
// path's order, the order the texture reader wants; a 32-bit path offset is
// turned into that order by vram64From32.
#include <bit>
#include <cstdint>

namespace dm::dreamcast {

inline constexpr std::uint32_t kVramSize = 8u << 20;
inline constexpr std::uint32_t kVramMask = kVramSize - 1;

/// A word of video RAM that holds a float (a vertex's x, y, z, u, v, the
/// background's depth) as that float.
inline float floatFromWord(std::uint32_t word) { return std::bit_cast<float>(word); }

/// The 64-bit path offset of the byte at `offset32` on the 32-bit path.
constexpr std::uint32_t vram64From32(std::uint32_t offset32) {
    const std::uint32_t bank = (offset32 >> 22) & 1u;
    return ((offset32 & 0x003FFFFCu) << 1) | (bank << 2) | (offset32 & 3u);
}

/// The inverse: the 32-bit path offset of the byte at `offset64`.
constexpr std::uint32_t vram32From64(std::uint32_t offset64) {
    const std::uint32_t bank = (offset64 >> 2) & 1u;
    return (bank << 22) | ((offset64 >> 1) & 0x003FFFFCu) | (offset64 & 3u);
}

static_assert(vram64From32(0x00000004u) == 0x00000008u);
static_assert(vram64From32(0x00400000u) == 0x00000004u);
static_assert(vram32From64(vram64From32(0x0055AA56u & kVramMask)) == (0x0055AA56u & kVramMask));

} // namespace dm::dreamcast

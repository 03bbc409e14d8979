#pragma once
// The graphics chip's twiddled order: texels in Morton order, the y
// coordinate's bits in the even bit positions (y bit 0 is index bit 0) and
// x's in the odd ones, so that every 2x2, 4x4, ... square is contiguous. A
// rectangular texture is a row (or column) of such squares, as wide as its
// shorter side, one after the other along its longer side.
#include <cstdint>

namespace dm::dreamcast {

/// Spreads the low 16 bits of `v` to the even bit positions.
constexpr std::uint32_t spreadBits(std::uint32_t v) {
    v &= 0xFFFFu;
    v = (v | (v << 8)) & 0x00FF00FFu;
    v = (v | (v << 4)) & 0x0F0F0F0Fu;
    v = (v | (v << 2)) & 0x33333333u;
    v = (v | (v << 1)) & 0x55555555u;
    return v;
}

/// The Morton index of (x, y) in a square.
constexpr std::uint32_t twiddle(std::uint32_t x, std::uint32_t y) { return (spreadBits(x) << 1) | spreadBits(y); }

/// The index of texel (x, y) of a twiddled `width` x `height` texture
/// (powers of two).
constexpr std::uint32_t twiddleRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    const std::uint32_t side = width < height ? width : height;
    const std::uint32_t square = (x / side + y / side) * side * side;
    return square + twiddle(x & (side - 1), y & (side - 1));
}

static_assert(twiddle(0, 1) == 1 && twiddle(1, 0) == 2 && twiddle(1, 1) == 3 && twiddle(2, 0) == 8);
static_assert(twiddleRect(8, 0, 16, 8) == 64 && twiddleRect(0, 8, 8, 16) == 64);

} // namespace dm::dreamcast

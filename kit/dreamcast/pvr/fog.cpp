/*
 * Turns a pixel's 1/w into a fog weight by reading the table index and blend fraction straight
 * from a float's bits.
 */
#include "dreamcast/pvr/fog.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

namespace dm::dreamcast {

FogTable::FogTable(std::uint32_t density, const std::array<std::uint32_t, 128>& table) : table_(&table) {
    const float mantissa = static_cast<float>((density >> 8) & 0xFFu) / 128.0f;
    const int exponent = static_cast<std::int8_t>(density & 0xFFu);
    density_ = std::ldexp(mantissa, exponent);
}

unsigned FogTable::at(float invW) const {
    float scaled = density_ * invW;
    if (!(scaled >= 1.0f)) scaled = 1.0f; // also a NaN
    // 256 itself would have power 8, which the three-bit mask turns into 0.
    scaled = std::min(scaled, 255.99998f);
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(scaled);
    const unsigned power = ((bits >> 23) - 127u) & 7u;
    // For 6.125 (1.53125 times 4), power is 2, index 40 and fraction 128, halfway through the
    // entry.
    const unsigned index = (power << 4) | ((bits >> 19) & 0xFu);
    const unsigned fraction = (bits >> 11) & 0xFFu;
    const std::uint32_t entry = (*table_)[index];
    const unsigned start = (entry >> 8) & 0xFFu, end = entry & 0xFFu;
    return (start * (256 - fraction) + end * fraction) >> 8;
}

} // namespace dm::dreamcast

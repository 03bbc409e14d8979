#pragma once
// Table fog: FOG_DENSITY (bits 15-8 a mantissa of 1.7 bits, bits 7-0 a
// signed power of two) scales a pixel's 1/w; the product, held between 1
// and 256, picks one of FOG_TABLE's 128 entries by its power of two (three
// bits) and the top four bits of its mantissa. An entry holds two fog
// values, at the start of its range (bits 15-8) and at its end (bits 7-0),
// and the next eight mantissa bits blend between them.
#include <array>
#include <cstdint>

namespace dm::dreamcast {

class FogTable {
public:
    FogTable(std::uint32_t density, const std::array<std::uint32_t, 128>& table);
    /// The fog's weight, 0 to 255, at depth `invW`.
    unsigned at(float invW) const;
    /// FOG_DENSITY as the factor it is.
    float density() const { return density_; }

private:
    float density_;
    const std::array<std::uint32_t, 128>* table_;
};

} // namespace dm::dreamcast

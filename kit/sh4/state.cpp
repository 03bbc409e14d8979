#include "sh4/image.hpp"

#include <algorithm>

namespace zr::sh4 {

namespace {

/// R0 to R7 come from bank 1 only in privileged mode with SR.RB set.
bool bankOneSelected(std::uint32_t sr) {
    return (sr & kSrMd) != 0 && (sr & kSrRb) != 0;
}

} // namespace

void Sh4State::set_sr(std::uint32_t value) {
    value &= kSrWritable;
    if (bankOneSelected(sr) != bankOneSelected(value)) {
        std::swap_ranges(r, r + 8, rbank);
    }
    if ((sr ^ value) & (kSrImask | kSrBl)) {
        // Saturating: without a machine (the kit's own programs) nothing
        // reads it or sets it back, and it must not overflow.
        if (budget > 0) unspent = unspent > kFullBudget - budget ? kFullBudget : unspent + budget;
        budget = 0;
    }
    sr = value;
}

void Sh4State::set_fpscr(std::uint32_t value) {
    value &= kFpscrWritable;
    if ((fpscr ^ value) & kFpscrFr) std::swap(fr, xf);
    fpscr = value;
}

} // namespace zr::sh4

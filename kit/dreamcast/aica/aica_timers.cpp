/*
 * Steps three prescaled 8-bit counters, one tick() per sample, and reports wraps as interrupt
 * bits.
 */
#include "dreamcast/aica/aica_timers.hpp"

namespace dm::dreamcast {

void AicaTimers::write(unsigned n, std::uint32_t value) {
    Timer& t = timers_[n];
    t.prescale = (value >> 8) & 7u;
    t.count = value & 0xFFu;
    t.samples = 0;
}

std::uint32_t AicaTimers::tick() {
    std::uint32_t overflowed = 0;
    for (unsigned n = 0; n < kTimers; ++n) {
        Timer& t = timers_[n];
        // A timer wraps after (256 - count) << prescale samples: count 0xFE with prescale 3 takes
        // 16.
        if (++t.samples < (1u << t.prescale)) continue;
        t.samples = 0;
        t.count = (t.count + 1) & 0xFFu;
        if (t.count == 0) overflowed |= 1u << (kFirstInterruptBit + n);
    }
    return overflowed;
}

} // namespace dm::dreamcast

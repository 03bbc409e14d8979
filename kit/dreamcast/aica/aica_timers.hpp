#pragma once
// The sound chip's three 8-bit timers (A, B, C at 0x2890, 0x2894, 0x2898):
// each counts up once every 2^prescale samples (TxCTL, bits 8-10) from the
// value written to its low byte, and its overflow from 0xFF to 0 asks for
// the timer's interrupt (bits 6, 7, 8 of both sides' pending registers).
#include <array>
#include <cstdint>

namespace dm::dreamcast {

class AicaTimers {
public:
    static constexpr unsigned kTimers = 3;
    /// The interrupt bit of timer A; B and C follow.
    static constexpr unsigned kFirstInterruptBit = 6;

    /// The register of timer n (prescale and count).
    std::uint32_t read(unsigned n) const { return (timers_[n].prescale << 8) | timers_[n].count; }
    void write(unsigned n, std::uint32_t value);
    /// One sample: returns the interrupt bits of the timers that overflowed.
    std::uint32_t tick();

private:
    struct Timer {
        std::uint32_t prescale = 0;
        std::uint32_t count = 0;
        std::uint32_t samples = 0; ///< samples since the last count
    };
    std::array<Timer, kTimers> timers_{};
};

} // namespace dm::dreamcast

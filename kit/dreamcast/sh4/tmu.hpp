#pragma once
// The SH-4's timer unit: three 32-bit down-counters on the peripheral clock,
// each reloading from its constant register at underflow and raising TUNI.
// A running channel is not ticked: its count is worked out from the clock
// when read, and its underflow is an event on the scheduler.
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <array>
#include <cstdint>

namespace dm::dreamcast {

class Tmu : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFFD80000u;
    static constexpr unsigned kChannels = 3;

    explicit Tmu(Scheduler& scheduler);

    /// Whether channel n's underflow interrupt is asking (TCR.UNF and UNIE).
    bool interruptPending(unsigned n) const;

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    struct Channel {
        std::uint32_t constant = 0xFFFFFFFFu; ///< TCOR
        std::uint32_t count = 0xFFFFFFFFu;    ///< TCNT when it last changed
        Cycles countAt = 0;                   ///< the clock then
        std::uint16_t control = 0;            ///< TCR
        bool running = false;
        Scheduler::EventId underflow = 0;
    };

    Cycles tickCycles(const Channel& c) const;
    std::uint32_t currentCount(const Channel& c) const;
    void settle(Channel& c);
    void reschedule(Channel& c);
    void onUnderflow(unsigned n);
    void setStarted(std::uint8_t tstr);

    Scheduler& scheduler_;
    std::array<Channel, kChannels> channels_;
    std::uint8_t start_ = 0; ///< TSTR
};

} // namespace dm::dreamcast

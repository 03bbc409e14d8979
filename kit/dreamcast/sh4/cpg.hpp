#pragma once
// The SH-4's clock pulse generator page: the frequency and standby control
// registers, kept as written, and the watchdog timer: an 8-bit up-counter
// that, in interval mode, raises ITI at each overflow
// and, in watchdog mode, resets the console (which ends the game) unless the
// program writes it back in time.
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <cstdint>
#include <functional>

namespace dm::dreamcast {

class Cpg : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFFC00000u;

    /// `reset` is called when the watchdog overflows in watchdog mode.
    Cpg(Scheduler& scheduler, std::function<void()> reset);

    /// The interval timer's overflow interrupt is asking.
    bool intervalPending() const { return (control_ & kIovf) != 0 && !watchdogMode(); }

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    static constexpr std::uint8_t kTme = 0x80;
    static constexpr std::uint8_t kWatchdog = 0x40;
    static constexpr std::uint8_t kWovf = 0x10;
    static constexpr std::uint8_t kIovf = 0x08;

    bool watchdogMode() const { return (control_ & kWatchdog) != 0; }
    Cycles tickCycles() const;
    std::uint8_t currentCount() const;
    void restart(std::uint8_t count);
    void onOverflow();

    Scheduler& scheduler_;
    std::function<void()> reset_;
    Scheduler::EventId overflow_ = 0;
    std::uint8_t control_ = 0; ///< WTCSR
    std::uint8_t count_ = 0;   ///< WTCNT when it last changed
    Cycles countAt_ = 0;
};

} // namespace dm::dreamcast

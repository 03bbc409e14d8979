#pragma once
// The SH-4's two performance counters, which KallistiOS runs in their
// elapsed-time mode as its nanosecond clock (5 ns a count). Every event mode
// counts CPU cycles here: the machine keeps no finer account of the CPU.
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"

#include <array>
#include <cstdint>

namespace dm::dreamcast {

class PerfCounters : public RegisterFile {
public:
    /// The counters' page; their control registers sit in the CCN's.
    static constexpr std::uint32_t kBase = 0xFF100000u;

    explicit PerfCounters(const Scheduler& scheduler) : RegisterFile(0x20), scheduler_(scheduler) {}

    std::uint16_t control(unsigned n) const { return counters_[n].control; }
    /// PMCR: enable and start run the counter, stopping it keeps its count,
    /// the clear bit zeroes it.
    void setControl(unsigned n, std::uint16_t value);

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t, std::uint32_t, unsigned) override {}

private:
    struct Counter {
        std::uint16_t control = 0;
        std::uint64_t stopped = 0; ///< the count while not running
        Cycles startedAt = 0;      ///< the clock at count zero while running
    };
    std::uint64_t count(const Counter& c) const;

    const Scheduler& scheduler_;
    std::array<Counter, 2> counters_;
};

} // namespace dm::dreamcast

#pragma once
// The SH-4's cache and TLB controller registers (CCN): the MMU and cache
// settings a program writes, the store queues' address registers (QACR0/1),
// and the exception registers (EXPEVT, INTEVT, TRA) that the machine fills
// when the CPU enters a handler. Its page also holds the performance
// counters' control registers, which it passes on.
#include "dreamcast/register_file.hpp"
#include "dreamcast/sh4/perf_counters.hpp"

#include <cstdint>

namespace dm::dreamcast {

class Ccn : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0xFF000000u;
    static constexpr std::uint32_t kTea = 0x0C;
    static constexpr std::uint32_t kTra = 0x20;
    static constexpr std::uint32_t kExpevt = 0x24;
    static constexpr std::uint32_t kIntevt = 0x28;
    static constexpr std::uint32_t kQacr0 = 0x38;
    static constexpr std::uint32_t kQacr1 = 0x3C;

    explicit Ccn(PerfCounters& counters) : RegisterFile(0x100), counters_(counters) {}

    /// The external area that store queue n (0 or 1) writes to: QACRn's
    /// bits 4 to 2 as address bits 28 to 26.
    std::uint32_t storeQueueArea(unsigned n) const { return (word(n ? kQacr1 : kQacr0) & 0x1Cu) << 24; }

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    PerfCounters& counters_;
};

} // namespace dm::dreamcast

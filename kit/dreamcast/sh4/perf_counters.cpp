/*
 * Works the counts out from the scheduler's clock instead of ticking them: a running counter is
 * the clock minus its start point, a stopped one a stored number.
 */
#include "dreamcast/sh4/perf_counters.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint16_t kRun = 0xC000;   // enable and start
constexpr std::uint16_t kClear = 0x2000;
constexpr std::uint64_t kCountMask = (std::uint64_t{1} << 48) - 1;

bool running(std::uint16_t control) { return (control & kRun) == kRun; }

} // namespace

std::uint64_t PerfCounters::count(const Counter& c) const {
    if (!running(c.control)) return c.stopped;
    return (scheduler_.current() - c.startedAt) & kCountMask;
}

// The count is taken under the old control before that is replaced. A counter stopped at 100 and
// started at clock 500 gets startedAt 400, so at clock 550 it reads 150.
void PerfCounters::setControl(unsigned n, std::uint16_t value) {
    Counter& c = counters_[n];
    std::uint64_t now = count(c);
    if (value & kClear) now = 0;
    c.control = static_cast<std::uint16_t>(value & ~kClear);
    c.stopped = now;
    c.startedAt = scheduler_.current() - now;
}

std::uint32_t PerfCounters::readWord(std::uint32_t offset) {
    // PMCTR1H at 0x04, PMCTR1L at 0x08, PMCTR2H at 0x0C, PMCTR2L at 0x10.
    if (offset < 0x04 || offset > 0x10) return 0;
    const std::uint64_t value = count(counters_[(offset - 0x04) / 8]);
    return (offset & 4u) ? static_cast<std::uint32_t>(value >> 32) : static_cast<std::uint32_t>(value);
}

} // namespace dm::dreamcast

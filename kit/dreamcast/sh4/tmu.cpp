#include "dreamcast/sh4/tmu.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kTocr = 0x00;
constexpr std::uint32_t kTstr = 0x04;
constexpr std::uint32_t kFirstChannel = 0x08;
constexpr std::uint32_t kChannelStride = 0x0C;
constexpr std::uint16_t kUnf = 0x0100;
constexpr std::uint16_t kUnie = 0x0020;

} // namespace

Tmu::Tmu(Scheduler& scheduler) : RegisterFile(0x40), scheduler_(scheduler) {
    for (unsigned n = 0; n < kChannels; ++n) {
        channels_[n].underflow = scheduler_.add([this, n] { onUnderflow(n); });
    }
}

bool Tmu::interruptPending(unsigned n) const {
    const std::uint16_t control = channels_[n].control;
    return (control & kUnf) != 0 && (control & kUnie) != 0;
}

/// TCR.TPSC: the peripheral clock divided by 4, 16, 64, 256 or 1024 (the
/// RTC and external clocks, which nothing here drives, count as the slowest).
Cycles Tmu::tickCycles(const Channel& c) const {
    static constexpr unsigned kShift[8] = {2, 4, 6, 8, 10, 10, 10, 10};
    return (kCpuHz / kPeripheralHz) << kShift[c.control & 7u];
}

std::uint32_t Tmu::currentCount(const Channel& c) const {
    if (!c.running) return c.count;
    const Cycles ticks = (scheduler_.current() - c.countAt) / tickCycles(c);
    if (ticks <= c.count) return static_cast<std::uint32_t>(c.count - ticks);
    // Past an underflow that the scheduler has not fired yet: reloads.
    const Cycles period = static_cast<Cycles>(c.constant) + 1;
    return static_cast<std::uint32_t>(c.constant - (ticks - c.count - 1) % period);
}

/// Folds the time that passed into the stored count, so that a change of
/// rate or constant counts from now.
void Tmu::settle(Channel& c) {
    const Cycles tick = tickCycles(c);
    const Cycles whole = (scheduler_.current() - c.countAt) / tick;
    c.count = currentCount(c);
    c.countAt += whole * tick;
}

void Tmu::reschedule(Channel& c) {
    if (!c.running) {
        scheduler_.cancel(c.underflow);
        return;
    }
    // The count goes from TCNT through 0 and underflows on the next tick.
    scheduler_.schedule(c.underflow, c.countAt + (static_cast<Cycles>(c.count) + 1) * tickCycles(c));
}

void Tmu::onUnderflow(unsigned n) {
    Channel& c = channels_[n];
    c.control |= kUnf;
    c.count = c.constant;
    c.countAt = scheduler_.current();
    reschedule(c);
}

void Tmu::setStarted(std::uint8_t tstr) {
    for (unsigned n = 0; n < kChannels; ++n) {
        Channel& c = channels_[n];
        const bool run = (tstr >> n) & 1u;
        if (run == c.running) continue;
        settle(c);
        c.running = run;
        c.countAt = scheduler_.current();
        reschedule(c);
    }
    start_ = tstr;
}

std::uint32_t Tmu::readWord(std::uint32_t offset) {
    if (offset == kTocr) return word(kTocr);
    if (offset == kTstr) return start_;
    if (offset < kFirstChannel) return 0;
    const unsigned n = (offset - kFirstChannel) / kChannelStride;
    if (n >= kChannels) return 0;
    const Channel& c = channels_[n];
    switch ((offset - kFirstChannel) % kChannelStride) {
    case 0: return c.constant;
    case 4: return currentCount(c);
    default: return c.control;
    }
}

void Tmu::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kTstr) return setStarted(static_cast<std::uint8_t>(value & 7u));
    if (offset < kFirstChannel) return RegisterFile::writeWord(offset, value, bytes);
    const unsigned n = (offset - kFirstChannel) / kChannelStride;
    if (n >= kChannels) return;
    Channel& c = channels_[n];
    settle(c);
    switch ((offset - kFirstChannel) % kChannelStride) {
    case 0: c.constant = value; break;
    case 4:
        c.count = value;
        c.countAt = scheduler_.current();
        break;
    default: {
        // UNF can only be cleared by the program (written as 0).
        const auto written = static_cast<std::uint16_t>(value);
        const std::uint16_t unf = (written & kUnf) ? (c.control & kUnf) : 0;
        c.control = static_cast<std::uint16_t>((written & ~kUnf & 0x03FFu) | unf);
        break;
    }
    }
    reschedule(c);
}

} // namespace dm::dreamcast

#include "dreamcast/sh4/cpg.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kWtcnt = 0x08;
constexpr std::uint32_t kWtcsr = 0x0C;
/// The watchdog's registers take a 16-bit write whose high byte is this key
/// (the counter's, then the control's); anything else is ignored.
constexpr std::uint32_t kCountKey = 0x5A;
constexpr std::uint32_t kControlKey = 0xA5;

} // namespace

Cpg::Cpg(Scheduler& scheduler, std::function<void()> reset)
    : RegisterFile(0x20), scheduler_(scheduler), reset_(std::move(reset)) {
    overflow_ = scheduler_.add([this] { onOverflow(); });
}

/// WTCSR.CKS: a division by 32 up to 4096 of the CPU's clock. (KallistiOS
/// takes a whole period at /32 for 41 us, 256 counts at 200 MHz / 32, and a
/// console keeps that time.)
Cycles Cpg::tickCycles() const { return Cycles{1} << (5 + (control_ & 7u)); }

std::uint8_t Cpg::currentCount() const {
    if (!(control_ & kTme)) return count_;
    return static_cast<std::uint8_t>(count_ + (scheduler_.current() - countAt_) / tickCycles());
}

void Cpg::restart(std::uint8_t count) {
    count_ = count;
    countAt_ = scheduler_.current();
    if (!(control_ & kTme)) return scheduler_.cancel(overflow_);
    scheduler_.schedule(overflow_, countAt_ + (256u - count_) * tickCycles());
}

void Cpg::onOverflow() {
    control_ |= watchdogMode() ? kWovf : kIovf;
    restart(0);
    if (watchdogMode() && reset_) reset_();
}

std::uint32_t Cpg::readWord(std::uint32_t offset) {
    if (offset == kWtcnt) return currentCount();
    if (offset == kWtcsr) return control_;
    return word(offset);
}

void Cpg::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset != kWtcnt && offset != kWtcsr) return RegisterFile::writeWord(offset, value, bytes);
    if (bytes != 2) return; // the key and the value come in one 16-bit write
    const std::uint32_t key = (value >> 8) & 0xFFu;
    if (offset == kWtcnt) {
        if (key == kCountKey) restart(static_cast<std::uint8_t>(value));
        return;
    }
    if (key != kControlKey) return;
    const std::uint8_t count = currentCount();
    // The overflow flags stay set until the program writes them as 0.
    const std::uint8_t flags = static_cast<std::uint8_t>(control_ & value & (kWovf | kIovf));
    control_ = static_cast<std::uint8_t>((value & ~(kWovf | kIovf)) | flags);
    restart(count);
}

} // namespace dm::dreamcast

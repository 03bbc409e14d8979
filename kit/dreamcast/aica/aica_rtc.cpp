/*
 * Derives the clock's reading from the scheduler's cycle count, so only a base, start_, is stored
 * and nothing has to tick. A guest sets the clock by opening the enable bit, then writing the high
 * half, then the low one, which commits.
 */
#include "dreamcast/aica/aica_rtc.hpp"

#include <chrono>

namespace dm::dreamcast {
namespace {

/// From 1950-01-01 to 1970-01-01: twenty years with five leap days.
constexpr std::int64_t kUnixFrom1950 = 631152000;

} // namespace

std::uint32_t AicaRtc::hostSeconds() {
    const auto unix = std::chrono::duration_cast<std::chrono::seconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    return static_cast<std::uint32_t>(unix + kUnixFrom1950);
}

std::uint32_t AicaRtc::seconds() const { return start_ + static_cast<std::uint32_t>(scheduler_.current() / kCpuHz); }

std::uint32_t AicaRtc::readWord(std::uint32_t offset) {
    if (offset == 0x0) return seconds() >> 16;
    if (offset == 0x4) return seconds() & 0xFFFFu;
    return 0;
}

void AicaRtc::writeWord(std::uint32_t offset, std::uint32_t value, unsigned) {
    if (offset == 0x8) {
        writable_ = (value & 1u) != 0;
    } else if (offset == 0x0 && writable_) {
        pendingHigh_ = value & 0xFFFFu;
    } else if (offset == 0x4 && writable_) {
        const std::uint32_t wanted = (pendingHigh_ << 16) | (value & 0xFFFFu);
        // Subtracting the elapsed seconds makes seconds() read `wanted` right now; with 100 s
        // elapsed, start_ becomes wanted - 100, and unsigned wraparound keeps the sum right.
        start_ = wanted - static_cast<std::uint32_t>(scheduler_.current() / kCpuHz);
        writable_ = false;
    }
}

} // namespace dm::dreamcast

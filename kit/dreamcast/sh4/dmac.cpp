/*
 * Runs an auto-request transfer to its end inside the register write that enables it, so no
 * channel is ever seen half way. Writes to a channel's control word or to DMAOR lead to
 * runAutoRequest, while transferChannel2 is called from outside with its own destination and
 * length. Both finish with the count at 0 and the end flag set, which interruptPending tests.
 */
#include "dreamcast/sh4/dmac.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kSar = 0x00;
constexpr std::uint32_t kDar = 0x04;
constexpr std::uint32_t kDmatcr = 0x08;
constexpr std::uint32_t kChcr = 0x0C;
constexpr std::uint32_t kDmaor = 0x40;
constexpr std::uint32_t kDe = 0x1;  // enable
constexpr std::uint32_t kTe = 0x2;  // ended
constexpr std::uint32_t kIe = 0x4;  // interrupt at the end
constexpr std::uint32_t kDme = 0x1; // DMAOR: the controller runs
constexpr std::uint32_t kAutoRequest = 0x4;

std::uint32_t channel(unsigned n) { return n * 0x10u; }

/// CHCR.TS: bytes per unit (8, 1, 2, 4, 32).
std::uint32_t unitBytes(std::uint32_t chcr) {
    static constexpr std::uint32_t kBytes[8] = {8, 1, 2, 4, 32, 4, 4, 4};
    return kBytes[(chcr >> 4) & 7u];
}

/// CHCR.SM / DM: fixed, incremented or decremented by the unit.
std::int64_t step(std::uint32_t mode, std::uint32_t unit) {
    if (mode == 1) return unit;
    if (mode == 2) return -static_cast<std::int64_t>(unit);
    return 0;
}

} // namespace

bool Dmac::interruptPending(unsigned n) const {
    const std::uint32_t chcr = word(channel(n) + kChcr);
    return (chcr & (kTe | kIe)) == (kTe | kIe);
}

void Dmac::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    RegisterFile::writeWord(offset, value, bytes);
    // A channel may have been enabled before the controller was, so a DMAOR write tries each one,
    // from 0 up.
    if (offset == kDmaor) {
        for (unsigned n = 0; n < kChannels; ++n) runAutoRequest(n);
    } else if (offset < kDmaor && offset % 0x10 == kChcr) {
        runAutoRequest(offset / 0x10);
    }
}

void Dmac::runAutoRequest(unsigned n) {
    const std::uint32_t base = channel(n);
    const std::uint32_t chcr = word(base + kChcr);
    // The end flag must be clear too: it stays set after a transfer, so later register writes
    // don't repeat the copy.
    if (!(word(kDmaor) & kDme) || (chcr & (kDe | kTe)) != kDe || ((chcr >> 8) & 0xFu) != kAutoRequest) return;
    const std::uint32_t unit = unitBytes(chcr);
    const std::int64_t sourceStep = step((chcr >> 12) & 3u, unit);
    const std::int64_t destinationStep = step((chcr >> 14) & 3u, unit);
    std::uint32_t source = word(base + kSar);
    std::uint32_t destination = word(base + kDar);
    const std::uint32_t units = word(base + kDmatcr) & 0x00FFFFFFu;
    // A count of 0 means the largest transfer, 0x01000000 units.
    for (std::uint32_t i = 0; i < (units == 0 ? 0x01000000u : units); ++i) {
        copyUnit(source, destination, unit);
        // The cast wraps the signed sum to 32 bits: 0x1000 with a step of -4 becomes 0x0FFC.
        source = static_cast<std::uint32_t>(source + sourceStep);
        destination = static_cast<std::uint32_t>(destination + destinationStep);
    }
    setWord(base + kSar, source);
    setWord(base + kDar, destination);
    setWord(base + kDmatcr, 0);
    setWord(base + kChcr, chcr | kTe);
}

void Dmac::copyUnit(std::uint32_t from, std::uint32_t to, std::uint32_t unit) {
    if (unit == 1) return bus_.write8(to, bus_.read8(from));
    if (unit == 2) return bus_.write16(to, bus_.read16(from));
    // Units of 8 and 32 bytes go as 32-bit words in rising order, even when the addresses step
    // down between units.
    for (std::uint32_t b = 0; b < unit; b += 4) bus_.write32(to + b, bus_.read32(from + b));
}

// The destination is the caller's, so the channel's DAR is neither read nor moved.
void Dmac::transferChannel2(std::uint32_t destination, std::uint32_t bytes) {
    const std::uint32_t base = channel(2);
    std::uint32_t source = word(base + kSar);
    for (std::uint32_t i = 0; i + 4 <= bytes; i += 4) bus_.write32(destination + i, bus_.read32(source + i));
    source += bytes;
    setWord(base + kSar, source);
    setWord(base + kDmatcr, 0);
    setWord(base + kChcr, word(base + kChcr) | kTe);
}

} // namespace dm::dreamcast

/*
 * Copies a channel's data in one go when its start bit is written, then holds the channel busy for
 * as long as the bus would need. writeWord() leads to start(), which schedules the event that
 * calls finish(). The two share busy_, which also answers reads of the start register.
 */
#include "dreamcast/holly/g2_dma.hpp"

#include "dreamcast/holly/system_asic.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kStride = 0x20;
constexpr std::uint32_t kG2Address = 0x00;
constexpr std::uint32_t kSystemAddress = 0x04;
constexpr std::uint32_t kLength = 0x08;
constexpr std::uint32_t kDirection = 0x0C;
constexpr std::uint32_t kEnable = 0x14;
constexpr std::uint32_t kStart = 0x18;
constexpr std::uint32_t kChannelArea = G2Dma::kChannels * kStride;
/// Bits 5 to 28 of an address count; a transfer moves 32-byte units.
constexpr std::uint32_t kAddressMask = 0x1FFFFFE0u;
constexpr std::uint32_t kLengthMask = 0x01FFFFE0u;
constexpr std::uint32_t kClearEnable = 0x80000000u;

} // namespace

G2Dma::G2Dma(zr::sh4::Sh4Bus& bus, Scheduler& scheduler, SystemAsic& asic)
    : RegisterFile(kSize), bus_(bus), scheduler_(scheduler), asic_(asic) {
    for (unsigned n = 0; n < kChannels; ++n) done_[n] = scheduler_.add([this, n] { finish(n); });
}

std::uint32_t G2Dma::readWord(std::uint32_t offset) {
    // Offset 0x38, for example, is channel 1: 0x38 / 0x20 = 1, remainder 0x18.
    if (offset < kChannelArea && offset % kStride == kStart) return busy_[offset / kStride] ? 1u : 0u;
    return word(offset);
}

void G2Dma::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    RegisterFile::writeWord(offset, value, bytes);
    if (offset < kChannelArea && offset % kStride == kStart && (value & 1u) != 0) start(offset / kStride);
}

void G2Dma::start(unsigned n) {
    const std::uint32_t base = n * kStride;
    // A start on a disabled or busy channel is dropped, not queued; setting the enable later does
    // not revive it.
    if ((word(base + kEnable) & 1u) == 0 || busy_[n]) return;
    const std::uint32_t g2 = word(base + kG2Address) & kAddressMask;
    const std::uint32_t system = word(base + kSystemAddress) & kAddressMask;
    // A length not a multiple of 32 moves the whole last unit.
    const std::uint32_t length = (word(base + kLength) + 31u) & kLengthMask;
    const bool toG2 = (word(base + kDirection) & 1u) == 0;
    const std::uint32_t from = toG2 ? system : g2;
    const std::uint32_t to = toG2 ? g2 : system;
    for (std::uint32_t i = 0; i < length; i += 4) bus_.write32(to + i, bus_.read32(from + i));
    busy_[n] = true;
    // 33 bytes round up to 64, so the end comes 64 * 4 + 1 = 257 cycles on; the 1 keeps even an
    // empty transfer's end in the future.
    scheduler_.schedule(done_[n], scheduler_.current() + Cycles{length} * kCyclesPerByte + 1);
}

void G2Dma::finish(unsigned n) {
    const std::uint32_t base = n * kStride;
    busy_[n] = false;
    setWord(base + kStart, 0);
    if (word(base + kLength) & kClearEnable) setWord(base + kEnable, 0);
    // Relies on the four end events being consecutive in HollyEvent, in channel order.
    asic_.raise(static_cast<HollyEvent>(static_cast<unsigned>(HollyEvent::AicaDmaDone) + n));
}

} // namespace dm::dreamcast

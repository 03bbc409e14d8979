#include "dreamcast/sh4/scif.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kScftdr2 = 0x0C;
constexpr std::uint32_t kScfsr2 = 0x10;
constexpr std::uint32_t kScfrdr2 = 0x14;
constexpr std::uint32_t kScfdr2 = 0x1C;
/// TEND (transmission ended) and TDFE (transmit FIFO has room).
constexpr std::uint32_t kTransmitterIdle = 0x0060u;

} // namespace

std::uint32_t Scif::readWord(std::uint32_t offset) {
    switch (offset) {
    case kScfsr2: return kTransmitterIdle;
    case kScfdr2:  // no bytes waiting either way
    case kScfrdr2: return 0;
    default: return word(offset);
    }
}

void Scif::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kScftdr2) return send_(static_cast<std::uint8_t>(value));
    if (offset == kScfsr2) return; // clearing the flags leaves them as they read
    RegisterFile::writeWord(offset, value, bytes);
}

} // namespace dm::dreamcast

/*
 * Hands reads and writes of the two performance counter control words to PerfCounters and leaves
 * the other offsets to the register file.
 */
#include "dreamcast/sh4/ccn.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kPmcr1 = 0x84;
constexpr std::uint32_t kPmcr2 = 0x88;

} // namespace

std::uint32_t Ccn::readWord(std::uint32_t offset) {
    // Offset 0x84 gives counter 0 and 0x88 counter 1.
    if (offset == kPmcr1 || offset == kPmcr2) return counters_.control((offset - kPmcr1) / 4);
    return word(offset);
}

void Ccn::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    if (offset == kPmcr1 || offset == kPmcr2) return counters_.setControl((offset - kPmcr1) / 4, static_cast<std::uint16_t>(value));
    RegisterFile::writeWord(offset, value, bytes);
}

} // namespace dm::dreamcast

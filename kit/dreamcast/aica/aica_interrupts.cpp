/*
 * Keeps enable and pending bits for two processors, plus a level table for the ARM7 side. raise()
 * marks a source pending whether or not it is enabled, so enabling it later makes it ask at once.
 * A pending bit stays until its own side writes that bit to its reset register.
 */
#include "dreamcast/aica/aica_interrupts.hpp"

#include <bit>

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kScieb = 0x289C;
constexpr std::uint32_t kScipd = 0x28A0;
constexpr std::uint32_t kScire = 0x28A4;
constexpr std::uint32_t kScilv0 = 0x28A8;
constexpr std::uint32_t kScilv2 = 0x28B0;
constexpr std::uint32_t kMcieb = 0x28B4;
constexpr std::uint32_t kMcipd = 0x28B8;
constexpr std::uint32_t kMcire = 0x28BC;

} // namespace

std::uint32_t AicaInterrupts::read(std::uint32_t offset) const {
    switch (offset) {
    case kScieb: return armEnabled_;
    case kScipd: return armPending_;
    case kMcieb: return mainEnabled_;
    case kMcipd: return mainPending_;
    default:
        if (offset >= kScilv0 && offset <= kScilv2) return levels_[(offset - kScilv0) / 4];
        return 0; // the reset registers read as nothing
    }
}

void AicaInterrupts::write(std::uint32_t offset, std::uint32_t value) {
    switch (offset) {
    case kScieb: armEnabled_ = value & kSources; return;
    // Bits other than the CPU one are ignored here, so software cannot raise the remaining sources
    // through this register.
    case kScipd: armPending_ |= value & kCpuBit; return;
    case kScire: armPending_ &= ~value; return;
    case kMcieb: mainEnabled_ = value & kSources; return;
    case kMcipd: mainPending_ |= value & kCpuBit; return;
    case kMcire: mainPending_ &= ~value; return;
    default:
        if (offset >= kScilv0 && offset <= kScilv2) levels_[(offset - kScilv0) / 4] = value & 0xFFu;
    }
}

// Each level register gives one bit of the result: if source 6 is the lowest asking and bit 6 is
// set in registers 0 and 2 only, the level is 5.
std::uint32_t AicaInterrupts::armLevel() const {
    const std::uint32_t asking = armPending_ & armEnabled_;
    if (asking == 0) return 0;
    const unsigned source = static_cast<unsigned>(std::countr_zero(asking));
    const unsigned bit = source < 7 ? source : 7;
    std::uint32_t level = 0;
    for (unsigned i = 0; i < 3; ++i) level |= ((levels_[i] >> bit) & 1u) << i;
    return level;
}

} // namespace dm::dreamcast

#include "dreamcast/holly/system_asic.hpp"

namespace dm::dreamcast {
namespace {

constexpr std::uint32_t kC2dstat = 0x000;
constexpr std::uint32_t kC2dlen = 0x004;
constexpr std::uint32_t kC2dst = 0x008;
constexpr std::uint32_t kFfst = 0x08C;
constexpr std::uint32_t kIstnrm = 0x100;
constexpr std::uint32_t kIstext = 0x104;
constexpr std::uint32_t kIsterr = 0x108;
/// IML2NRM, IML4NRM and IML6NRM; each level's EXT and ERR masks follow.
constexpr std::uint32_t kMaskOf[7] = {0, 0, 0x110, 0, 0x120, 0, 0x130};

} // namespace

void SystemAsic::setLine(HollyLine line, bool asserted) {
    const std::uint32_t bit = 1u << static_cast<unsigned>(line);
    external_ = asserted ? (external_ | bit) : (external_ & ~bit);
}

/// Bits 30 and 31 sum up the external and error registers.
std::uint32_t SystemAsic::normalStatus() const {
    return (normal_ & 0x3FFFFFFFu) | (external_ ? 0x40000000u : 0u) | (error_ ? 0x80000000u : 0u);
}

bool SystemAsic::levelPending(unsigned level) const {
    const std::uint32_t masks = kMaskOf[level];
    return (normal_ & word(masks)) != 0 || (external_ & word(masks + 4)) != 0 || (error_ & word(masks + 8)) != 0;
}

std::uint32_t SystemAsic::readWord(std::uint32_t offset) {
    switch (offset) {
    case kIstnrm: return normalStatus();
    case kIstext: return external_;
    case kIsterr: return error_;
    case kFfst: return 0; // the G2 FIFOs are always drained
    default: return word(offset);
    }
}

void SystemAsic::writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) {
    switch (offset) {
    case kIstnrm: normal_ &= ~value; return; // a 1 clears its event
    case kIsterr: error_ &= ~value; return;
    case kIstext: return;                    // follows the lines
    case kC2dst:
        if (value & 1u) startChannel2();
        return;
    default: RegisterFile::writeWord(offset, value, bytes);
    }
}

/// The transfer takes no machine time: the data is in place, and its end
/// event raised, before the program's next instruction.
void SystemAsic::startChannel2() {
    const std::uint32_t destination = word(kC2dstat);
    const std::uint32_t bytes = word(kC2dlen);
    dmac_.transferChannel2(destination, bytes);
    setWord(kC2dstat, destination + bytes);
    setWord(kC2dlen, 0);
    raise(HollyEvent::Channel2DmaDone);
}

} // namespace dm::dreamcast

/*
 * Sorts the ARM7's accesses, already aligned by the header's wrappers, by address into sound RAM,
 * the chip's registers or nothing, and reports the last kind to the log with the core's pc.
 */
#include "dreamcast/aica/aica_arm_bus.hpp"

#include "dreamcast/memory_map.hpp"

namespace dm::dreamcast {

namespace {

/// Lines about unanswered accesses: enough to see what a driver does wrong.
constexpr unsigned kMostLogged = 4;

std::string hex(std::uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    for (int shift = 28; shift >= 0; shift -= 4) text += digits[(value >> shift) & 0xFu];
    return text;
}

} // namespace

std::uint32_t AicaArmBus::read(std::uint32_t address, unsigned bytes) {
    // The mask folds the window's repeats onto one copy. Past this test the address is at least
    // kRegisterBase, so the subtraction below cannot wrap.
    if (address < kRamWindow) return loadLittle(ram_ + (address & ramMask_), bytes);
    if (address - kRegisterBase < kRegisterSize) return registers_.read(address - kRegisterBase, bytes);
    // Reads from kWrapStart up give 0 without a log line, because fetching there is expected;
    // writes there are still reported.
    if (address < kWrapStart) unanswered(address, bytes, false);
    return 0;
}

void AicaArmBus::unanswered(std::uint32_t address, unsigned bytes, bool write) {
    // Reads and writes share one count, and nothing is counted while no log is set.
    if (!log_ || logged_ >= kMostLogged) return;
    ++logged_;
    log_("the sound CPU " + std::string(write ? "wrote " : "read ") + std::to_string(bytes * 8) + " bits at " +
         hex(address) + ", where nothing answers (pc " + hex(core_ != nullptr ? core_->currentPc() : 0) + ")" +
         (logged_ == kMostLogged ? "; no more such lines" : ""));
}

void AicaArmBus::write(std::uint32_t address, unsigned bytes, std::uint32_t value) {
    if (address < kRamWindow) {
        storeLittle(ram_ + (address & ramMask_), bytes, value);
    } else if (address - kRegisterBase < kRegisterSize) {
        registers_.write(address - kRegisterBase, bytes, value);
    } else {
        unanswered(address, bytes, true);
    }
}

} // namespace dm::dreamcast

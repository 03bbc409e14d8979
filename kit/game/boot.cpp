/*
 * Takes the boot file's name from the bootstrap, checks its index entry against the RAM available,
 * and copies its bytes to kBootAddress. Separately it fills the registers so that execution begins
 * at that same address.
 */
#include "game/boot.hpp"

#include "game/fault.hpp"

namespace dm::game {

BootImage loadBootFile(const DiscIndex& index, const DiscFiles& files, zr::sh4::Sh4Bus& bus) {
    const std::string name = bootFileName(index);
    const DiscEntry* entry = files.find(name);
    if (entry == nullptr) throw GameFault("the boot file " + name + " is not in data/files");
    if (entry->size == 0) throw GameFault("the boot file " + entry->path + " is empty");
    if (entry->size > kMaxBootSize) {
        throw GameFault("the boot file " + entry->path + " (" + std::to_string(entry->size) +
                        " bytes) does not fit in the " + std::to_string(kMaxBootSize) + " bytes of RAM from " +
                        hex32(kBootAddress));
    }
    const std::vector<std::uint8_t> bytes = files.readAll(*entry);
    // readAll shrinks its result to the bytes it really read, so a truncated file shows up here,
    // before any of it reaches the bus.
    if (bytes.size() != entry->size) {
        throw GameFault("the boot file data/files/" + entry->path + " is shorter than the disc index says");
    }
    bus.copyIn(kBootAddress, bytes.data(), bytes.size());
    return {entry->path, entry->size};
}

void setStartState(zr::sh4::Sh4State& s) {
    s.set_sr(kStartSr);
    s.set_fpscr(kStartFpscr);
    s.r[15] = kStackTop;
    s.pr = kReturnAddress;
    s.pc = kBootAddress;
}

} // namespace dm::game

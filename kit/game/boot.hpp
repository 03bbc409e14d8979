#pragma once
// How a game starts: where its boot file goes and the state it is entered
// with.
#include "game/disc_files.hpp"
#include "game/disc_index.hpp"
#include "game/guest/contract.h"
#include "sh4/image.hpp"

#include <cstdint>
#include <string>

namespace dm::game {

/// The boot file is copied here and entered at its first byte.
inline constexpr std::uint32_t kBootAddress = KIT_BOOT_ADDRESS;
/// The top of RAM, the game's first stack pointer.
inline constexpr std::uint32_t kStackTop = KIT_STACK_TOP;
/// Privileged, register bank 0, interrupts masked.
inline constexpr std::uint32_t kStartSr = KIT_START_SR;
inline constexpr std::uint32_t kStartFpscr = KIT_START_FPSCR;
/// PR at the start: an rts from the entry comes back here, which ends the
/// game with r0 as its exit code.
inline constexpr std::uint32_t kReturnAddress = KIT_RETURN_ADDRESS;
/// RAM from the boot address to the top.
inline constexpr std::uint32_t kMaxBootSize = kStackTop - kBootAddress;

struct BootImage {
    std::string name;      ///< as the disc spells it
    std::uint32_t size = 0;
};

/// Finds the boot file the bootstrap names in data/files and copies it to
/// kBootAddress. Throws GameFault when it is not there, is empty or does
/// not fit in RAM.
BootImage loadBootFile(const DiscIndex& index, const DiscFiles& files, zr::sh4::Sh4Bus& bus);

/// Sets the start state: SR, FPSCR, the stack pointer, PR and the entry.
void setStartState(zr::sh4::Sh4State& s);

} // namespace dm::game

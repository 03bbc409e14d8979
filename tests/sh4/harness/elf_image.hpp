#pragma once
// Loads a statically linked 32-bit little-endian SH-4 ELF program into the
// runtime's memory, the way a user-mode emulator would.
#include "sh4/image.hpp"

#include <cstdint>
#include <string>

namespace dm::sh4test {

struct LoadedProgram {
    std::uint32_t entry = 0;
    /// The flat image that the translator saw: from the lowest loaded byte to
    /// the end of the last byte that the file supplies.
    std::uint32_t base = 0;
    std::uint32_t size = 0;
};

/// Copies every PT_LOAD segment into bus (the rest of each segment stays
/// zero). Raises std::runtime_error naming the file for anything that is
/// not such a program.
LoadedProgram loadElf(const std::string& path, zr::sh4::Sh4Bus& bus);

} // namespace dm::sh4test

#pragma once
// Reads a statically linked 32-bit little-endian SH-4 ELF program the way a
// user-mode emulator loads it, as the flat image the translator sees and
// into the runtime's memory.
#include "sh4/image.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace dm::sh4test {

/// What the program puts in memory: the bytes of its loaded segments from
/// the lowest loaded address to the end of the last byte that the file
/// supplies, gaps and the rest of each segment zero.
struct FlatImage {
    std::uint32_t entry = 0;
    std::uint32_t base = 0;
    std::vector<std::uint8_t> bytes;
};

/// Reads every PT_LOAD segment except one that holds only the ELF headers
/// below RAM: the linker's default script gives a program linked into RAM
/// (-Ttext=0x0C010000) such a read-only segment at 0x00400000, which
/// nothing runs and no SH-4 RAM holds. Raises std::runtime_error naming the
/// file for anything that is not such a program.
FlatImage readFlatImage(const std::string& path);

struct LoadedProgram {
    std::uint32_t entry = 0;
    /// The flat image that the translator saw.
    std::uint32_t base = 0;
    std::uint32_t size = 0;
};

/// Copies the flat image into bus; raises zr::sh4::BusError when it does
/// not lie in RAM.
LoadedProgram loadElf(const std::string& path, zr::sh4::Sh4Bus& bus);

} // namespace dm::sh4test

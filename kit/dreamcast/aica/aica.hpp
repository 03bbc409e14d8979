#pragma once
// The sound chip as the SH-4 sees it, before its sound is made: its
// registers (64 channels, the common block, the DSP), kept as written, with
// the ARM7 held in reset whatever the reset register says, and its 2 MiB of
// sound RAM (repeated through 0x00800000 to 0x00FFFFFF), which programs
// fill with their sound driver and samples.
#include "dreamcast/memory_map.hpp"
#include "dreamcast/register_file.hpp"

#include <cstdint>
#include <vector>

namespace dm::dreamcast {

class Aica : public RegisterFile {
public:
    static constexpr std::uint32_t kRegisterBase = 0x00700000u;
    static constexpr std::uint32_t kRegisterSize = 0x00010000u;
    static constexpr std::uint32_t kSoundRamBase = 0x00800000u;
    static constexpr std::uint32_t kSoundRamWindow = 0x00800000u;
    static constexpr std::uint32_t kSoundRamSize = 0x00200000u;

    Aica() : RegisterFile(kRegisterSize), soundRam_(kSoundRamSize, 0), soundRamDevice_(soundRam_.data(), kSoundRamSize - 1) {}

    Device& soundRam() { return soundRamDevice_; }
    std::uint8_t* soundRamBytes() { return soundRam_.data(); }

private:
    std::vector<std::uint8_t> soundRam_;
    MemoryDevice soundRamDevice_;
};

} // namespace dm::dreamcast

#pragma once
// Half of the SH-4's operand cache used as 8 KiB of RAM (CCR.ORA), at
// 0x7C000000 to 0x7FFFFFFF: with CCR.OIX clear, address bit 13 picks the
// 4 KiB half and bit 12 is ignored, so 0x7C001000 to 0x7C002FFF runs on
// without a break, which is where KallistiOS links its fast data.
#include "dreamcast/memory_map.hpp"

#include <array>
#include <cstdint>

namespace dm::dreamcast {

class OperandCacheRam : public Device {
public:
    std::uint32_t read(std::uint32_t address, unsigned bytes) override { return loadLittle(at(address), bytes); }
    void write(std::uint32_t address, unsigned bytes, std::uint32_t value) override {
        storeLittle(at(address), bytes, value);
    }

private:
    std::uint8_t* at(std::uint32_t address) { return &bytes_[((address >> 1) & 0x1000u) | (address & 0x0FFFu)]; }
    std::array<std::uint8_t, 0x2000> bytes_{};
};

} // namespace dm::dreamcast

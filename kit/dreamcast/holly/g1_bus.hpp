#pragma once
// The G1 bus's registers (the GD-ROM drive's DMA, the boot ROM and flash
// access timing) and the drive's own ATA registers. Programs here reach the
// drive through the boot ROM's services, so the registers only need to read
// as a drive that is idle: status ready, no interrupt waiting. The bus lock
// reads as already open, so that KallistiOS does not unlock it by reading
// the whole boot ROM.
#include "dreamcast/register_file.hpp"

namespace dm::dreamcast {

class G1Bus : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F7400u;
    static constexpr std::uint32_t kSize = 0x100u;
    G1Bus() : RegisterFile(kSize) {}

protected:
    std::uint32_t readWord(std::uint32_t offset) override {
        if (offset == 0xEC) return 3; // the bus is unlocked
        return word(offset);
    }
};

class GdromAta : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F7000u;
    static constexpr std::uint32_t kSize = 0x100u;
    GdromAta() : RegisterFile(kSize) {}

protected:
    std::uint32_t readWord(std::uint32_t offset) override {
        // Alternate status and status: drive ready, seek complete.
        if (offset == 0x18 || offset == 0x9C) return 0x50;
        return word(offset);
    }
    void writeWord(std::uint32_t, std::uint32_t, unsigned) override {}
};

} // namespace dm::dreamcast

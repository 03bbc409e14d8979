#pragma once
// The system ASIC's four G2 DMA channels (0x005F7800, 0x20 bytes each):
// they move data between system memory and the G2 bus, channel 0 serving
// the sound chip's RAM. Each has the G2 address (STAG), the system address
// (STAR), the length (LEN; bit 31 clears the enable at the end), the
// direction (DIR: 0 to G2, 1 from it), the trigger (TSEL), the enable (EN)
// and the start bit (ST). A start with the channel enabled moves the data
// at once; ST reads 1 until the transfer's time on the bus has passed, when
// the channel's end event (ISTNRM bits 15 to 18) is raised.
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"
#include "sh4/image.hpp"

#include <array>
#include <cstdint>

namespace dm::dreamcast {

class SystemAsic;

class G2Dma : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F7800u;
    static constexpr std::uint32_t kSize = 0x400u;
    static constexpr unsigned kChannels = 4;
    /// SH-4 cycles a byte takes on the G2 bus (16 bits at 25 MHz).
    static constexpr Cycles kCyclesPerByte = 4;

    G2Dma(zr::sh4::Sh4Bus& bus, Scheduler& scheduler, SystemAsic& asic);

    /// Channel n is moving data.
    bool busy(unsigned n) const { return busy_[n]; }

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void start(unsigned n);
    void finish(unsigned n);

    zr::sh4::Sh4Bus& bus_;
    Scheduler& scheduler_;
    SystemAsic& asic_;
    std::array<Scheduler::EventId, kChannels> done_{};
    std::array<bool, kChannels> busy_{};
};

} // namespace dm::dreamcast

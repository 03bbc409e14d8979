#pragma once
// The maple bus's DMA: a list of frames in RAM, one per port and unit, each
// sent to the device there and answered into RAM. The machine has no devices
// on the bus yet, so every frame is answered as an empty port answers
// (0xFFFFFFFF), and the end of the list raises the maple DMA event after the
// time the bus would take.
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"
#include "sh4/image.hpp"

#include <cstdint>

namespace dm::dreamcast {

class Maple : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F6C00u;
    static constexpr std::uint32_t kSize = 0x100u;

    Maple(zr::sh4::Sh4Bus& bus, Scheduler& scheduler, SystemAsic& asic);

    /// A vblank: starts the list when the program set the vblank trigger.
    void onVblank();

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void start();
    void runList();

    zr::sh4::Sh4Bus& bus_;
    Scheduler& scheduler_;
    SystemAsic& asic_;
    Scheduler::EventId done_ = 0;
    bool busy_ = false;
};

} // namespace dm::dreamcast

#pragma once
// The maple bus's DMA: a list of frames in RAM, one per port and unit, each
// sent to the device there and answered into RAM. A port or slot with no
// device answers nothing, which leaves 0xFFFFFFFF in the receive buffer. The
// end of the list raises the maple DMA event after the time the bus would
// take: each word at the speed MSYS sets, and the timeout MSYS sets for each
// frame nobody answered.
#include "dreamcast/holly/maple_device.hpp"
#include "dreamcast/holly/system_asic.hpp"
#include "dreamcast/register_file.hpp"
#include "dreamcast/scheduler.hpp"
#include "sh4/image.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace dm::dreamcast {

class Maple : public RegisterFile {
public:
    static constexpr std::uint32_t kBase = 0x005F6C00u;
    static constexpr std::uint32_t kSize = 0x100u;

    /// `log` takes one line about a list the bus could not follow.
    Maple(zr::sh4::Sh4Bus& bus, Scheduler& scheduler, SystemAsic& asic,
          std::function<void(const std::string&)> log = {});

    /// Puts `device` (which must outlive the bus; null: none) in `port`'s
    /// main unit (0) or one of its slots (1 to 5).
    void plug(unsigned port, unsigned unit, MapleDevice* device);

    /// A vblank: the devices' own vblank, then the list when the program set
    /// the vblank trigger.
    void onVblank();

protected:
    std::uint32_t readWord(std::uint32_t offset) override;
    void writeWord(std::uint32_t offset, std::uint32_t value, unsigned bytes) override;

private:
    void start();
    Cycles runList();
    /// Sends one frame; false when no device answered.
    bool transfer(unsigned port, MapleFrame& frame);
    Cycles wordCycles() const;
    Cycles timeoutCycles() const;
    void damaged(const std::string& what);

    zr::sh4::Sh4Bus& bus_;
    Scheduler& scheduler_;
    SystemAsic& asic_;
    std::function<void(const std::string&)> log_;
    std::array<std::array<MapleDevice*, maple::kUnits>, maple::kPorts> units_{};
    Scheduler::EventId done_ = 0;
    bool busy_ = false;
    bool reported_ = false;
};

} // namespace dm::dreamcast

#pragma once
// A device on the maple bus: it answers each command frame sent to its
// address. The bus fills in the answer's addresses (the device's own, with
// its slots' presence bits on a main unit, and the sender's).
#include "dreamcast/holly/maple_frame.hpp"

namespace dm::dreamcast {

class MapleDevice {
public:
    virtual ~MapleDevice() = default;
    /// The answer to `command`: its command and payload.
    virtual MapleFrame answer(const MapleFrame& command) = 0;
    /// A vblank has begun (a memory card saves what the last frame wrote).
    virtual void vblank() {}

protected:
    static MapleFrame reply(std::uint8_t command, std::vector<std::uint32_t> payload = {}) {
        MapleFrame frame;
        frame.command = command;
        frame.payload = std::move(payload);
        return frame;
    }
};

} // namespace dm::dreamcast

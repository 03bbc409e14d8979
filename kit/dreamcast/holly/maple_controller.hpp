#pragma once
// The standard controller (function 0x001): A, B, X, Y, START, the
// directional pad, two analog triggers and the analog stick. Its state comes
// from the host each time a program asks for it (get condition), so what the
// player holds reaches the program's next answer.
#include "dreamcast/holly/maple_device.hpp"

#include <cstdint>
#include <functional>

namespace dm::dreamcast {

/// What the player holds on one controller. The buttons are held when their
/// bit is set; the frame carries them the other way round (0 = pressed).
struct ControllerState {
    static constexpr std::uint16_t kC = 1u << 0;
    static constexpr std::uint16_t kB = 1u << 1;
    static constexpr std::uint16_t kA = 1u << 2;
    static constexpr std::uint16_t kStart = 1u << 3;
    static constexpr std::uint16_t kUp = 1u << 4;
    static constexpr std::uint16_t kDown = 1u << 5;
    static constexpr std::uint16_t kLeft = 1u << 6;
    static constexpr std::uint16_t kRight = 1u << 7;
    static constexpr std::uint16_t kZ = 1u << 8;
    static constexpr std::uint16_t kY = 1u << 9;
    static constexpr std::uint16_t kX = 1u << 10;
    static constexpr std::uint16_t kD = 1u << 11;
    static constexpr std::uint16_t kUp2 = 1u << 12;
    static constexpr std::uint16_t kDown2 = 1u << 13;
    static constexpr std::uint16_t kLeft2 = 1u << 14;
    static constexpr std::uint16_t kRight2 = 1u << 15;
    /// The stick's and the triggers' rest.
    static constexpr std::uint8_t kCentre = 0x80;

    std::uint16_t buttons = 0;
    std::uint8_t leftTrigger = 0; ///< 0 released, 255 pulled fully
    std::uint8_t rightTrigger = 0;
    std::uint8_t stickX = kCentre; ///< 0 left, 255 right
    std::uint8_t stickY = kCentre; ///< 0 up, 255 down
    bool operator==(const ControllerState&) const = default;
};

class MapleController : public MapleDevice {
public:
    /// `read` gives the state at each get condition; without it nothing is held.
    explicit MapleController(std::function<ControllerState()> read) : read_(std::move(read)) {}

    MapleFrame answer(const MapleFrame& command) override;

    /// The condition's two words after the function code.
    static std::uint32_t buttonWord(const ControllerState& state);
    static std::uint32_t stickWord(const ControllerState& state);

private:
    std::function<ControllerState()> read_;
};

} // namespace dm::dreamcast

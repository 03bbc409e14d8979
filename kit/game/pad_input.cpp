#include "game/pad_input.hpp"

#include "game/disc_paths.hpp"

#include <algorithm>
#include <cstdlib>

namespace dm::game {
namespace {

/// XInput's button bits (XINPUT_GAMEPAD_DPAD_UP and the rest: part of its
/// ABI, and checked against xinput.h where the Windows build reads pads).
struct XInputBit {
    std::uint16_t bit;
    PadButton button;
};
constexpr XInputBit kXInputBits[] = {
    {0x0001, PadButton::Up},    {0x0002, PadButton::Down}, {0x0004, PadButton::Left}, {0x0008, PadButton::Right},
    {0x0010, PadButton::Start}, {0x0020, PadButton::Back}, {0x0040, PadButton::LS},   {0x0080, PadButton::RS},
    {0x0100, PadButton::LB},    {0x0200, PadButton::RB},   {0x1000, PadButton::A},    {0x2000, PadButton::B},
    {0x4000, PadButton::X},     {0x8000, PadButton::Y},
};

} // namespace

bool findPadButton(std::string_view name, PadButton& button) {
    const std::string folded = foldCase(name);
    for (std::size_t i = 0; i < kPadButtonNames.size(); ++i) {
        if (folded == foldCase(kPadButtonNames[i])) {
            button = static_cast<PadButton>(i);
            return true;
        }
    }
    return false;
}

PadState padFromXInput(std::uint16_t buttons, std::int16_t thumbX, std::int16_t thumbY) {
    PadState state;
    for (const XInputBit& row : kXInputBits) {
        if ((buttons & row.bit) != 0) state.buttons |= padBit(row.button);
    }
    state.stickX = thumbX;
    // Up is positive in XInput and negative here; -(-32768) does not fit.
    state.stickY = static_cast<std::int16_t>(std::min(-static_cast<int>(thumbY), 32767));
    return state;
}

std::int8_t stickByte(std::int16_t axis, int deadZonePercent) {
    constexpr int kFull = 32767;
    const int zone = kFull * std::clamp(deadZonePercent, 0, kMaxDeadZone) / 100;
    const int travel = std::min(std::abs(static_cast<int>(axis)), kFull);
    if (travel <= zone) return 0;
    // Rounded to the nearest step: just past the zone is 0 or 1, the end is 127.
    const int scaled = ((travel - zone) * 127 + (kFull - zone) / 2) / (kFull - zone);
    return static_cast<std::int8_t>(axis < 0 ? -scaled : scaled);
}

} // namespace dm::game

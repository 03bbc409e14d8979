#pragma once
// A gamepad as the game sees it, whichever interface the platform reads it
// through: its buttons by name, its left stick, and the input word they
// give through the controls (controls.hpp).
#include <array>
#include <cstdint>
#include <string_view>

namespace dm::game {

/// The pad's buttons, in the order of kPadButtonNames. The face buttons
/// are named where an Xbox-style pad puts them: A below, B right, X left,
/// Y above.
enum class PadButton : std::uint8_t {
    A, B, X, Y, Start, Back, LB, RB, LS, RS, Up, Down, Left, Right,
};

/// Each button's name as controles.txt binds it ("controle_a = A"); Up to
/// Right are the directional pad, LS and RS the sticks pressed in.
inline constexpr std::array<std::string_view, 14> kPadButtonNames = {
    "A", "B", "X", "Y", "Start", "Back", "LB", "RB", "LS", "RS", "Up", "Down", "Left", "Right",
};

constexpr std::uint32_t padBit(PadButton button) { return 1u << static_cast<unsigned>(button); }

/// The button `name` stands for, matched without regard to ASCII case;
/// false when it names none.
bool findPadButton(std::string_view name, PadButton& button);

/// One reading of the pad in use: its buttons (padBit) and its left stick,
/// -32768..32767 per axis, right and down positive. All zero: no pad, or
/// nothing held.
struct PadState {
    std::uint32_t buttons = 0;
    std::int16_t stickX = 0;
    std::int16_t stickY = 0;
    bool operator==(const PadState&) const = default;
};

/// A reading of XInput's XINPUT_GAMEPAD: its button bits (wButtons) and its
/// left stick (sThumbLX, sThumbLY, whose y grows upwards).
PadState padFromXInput(std::uint16_t buttons, std::int16_t thumbX, std::int16_t thumbY);

/// The stick's travel on one axis as the input word's signed byte: zero
/// within the dead zone (a percentage of the travel, 0 to 90), then growing
/// evenly to full deflection (127, or -127) at the end of the travel.
std::int8_t stickByte(std::int16_t axis, int deadZonePercent);

/// The default dead zone, in percent of the stick's travel.
inline constexpr int kDefaultDeadZone = 25;
inline constexpr int kMaxDeadZone = 90;

} // namespace dm::game

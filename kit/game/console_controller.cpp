/*
 * Builds the console controller's state from the player's actions. The public overloads differ
 * only in where the held actions and stick position come from: the player's input, the second pad
 * or a plain list. Each reduces them to a yes-or-no callback and two signed axis values for the
 * first function, which fills in the state.
 */
#include "game/console_controller.hpp"

#include "game/guest/contract.h"

#include <algorithm>

namespace dm::game {
namespace {

using dreamcast::ControllerState;

struct ControllerButton {
    Action action;
    std::uint16_t bit;
};
// The triggers are not listed here because the state holds them as bytes of their own, not as
// button bits.
constexpr ControllerButton kControllerButtons[] = {
    {Action::Start, ControllerState::kStart}, {Action::A, ControllerState::kA},
    {Action::B, ControllerState::kB},         {Action::X, ControllerState::kX},
    {Action::Y, ControllerState::kY},         {Action::PadUp, ControllerState::kUp},
    {Action::PadDown, ControllerState::kDown}, {Action::PadLeft, ControllerState::kLeft},
    {Action::PadRight, ControllerState::kRight},
};

// The clamp keeps the range even on both sides of the centre: a packed axis byte can hold -128,
// which counts as -127.
std::uint8_t axisByte(int value) {
    return static_cast<std::uint8_t>(ControllerState::kCentre + std::clamp(value, -127, 127));
}

} // namespace

ControllerState controllerState(const std::function<bool(Action)>& holds, int stickX, int stickY) {
    ControllerState state;
    for (const ControllerButton& button : kControllerButtons) {
        if (holds(button.action)) state.buttons |= button.bit;
    }
    state.leftTrigger = holds(Action::LeftTrigger) ? 0xFF : 0;
    state.rightTrigger = holds(Action::RightTrigger) ? 0xFF : 0;
    state.stickX = axisByte(stickX);
    state.stickY = axisByte(stickY);
    return state;
}

// The shift binds tighter than the mask, so one byte is cut out of the word, and the cast restores
// its sign: 0x81 becomes -127.
ControllerState controllerState(const PlayerInput& input) {
    const std::uint32_t word = input.buttons();
    return controllerState([&input](Action action) { return input.holds(action); },
                           static_cast<std::int8_t>(word >> KIT_STICK_X_SHIFT & 0xFF),
                           static_cast<std::int8_t>(word >> KIT_STICK_Y_SHIFT & 0xFF));
}

// Buttons are tested against the second pad's own state, while the controls and dead zone are
// those of the same PlayerInput.
ControllerState secondControllerState(const PlayerInput& input) {
    const PadState& pad = input.secondPadState();
    const std::uint32_t word = padWord(input.controls(), pad, input.deadZone());
    return controllerState([&input, &pad](Action action) { return isPadHeld(input.controls(), action, pad); },
                           static_cast<std::int8_t>(word >> KIT_STICK_X_SHIFT & 0xFF),
                           static_cast<std::int8_t>(word >> KIT_STICK_Y_SHIFT & 0xFF));
}

ControllerState controllerState(std::span<const Action> held) {
    const auto holds = [held](Action action) { return std::find(held.begin(), held.end(), action) != held.end(); };
    // Opposite directions held together cancel out: 127 * (1 - 1) = 0. Up is the negative side of
    // Y, and an empty list leaves the stick centred.
    const auto axis = [&holds](Action negative, Action positive) { return 127 * (holds(positive) - holds(negative)); };
    return controllerState(holds, axis(Action::StickLeft, Action::StickRight), axis(Action::StickUp, Action::StickDown));
}

} // namespace dm::game

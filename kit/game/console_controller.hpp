#pragma once
// The console's controller as the player holds it: the actions of the
// controls (controls.hpp) turned into its buttons, triggers and stick.
#include "dreamcast/holly/maple_controller.hpp"
#include "game/controls.hpp"
#include "game/player_input.hpp"

#include <functional>
#include <span>

namespace dm::game {

/// The state for the actions `holds` says are down, with the analog stick
/// at `stickX`, `stickY` (-127 to 127, right and down positive, as the
/// input word has them). A held trigger is pulled fully.
dreamcast::ControllerState controllerState(const std::function<bool(Action)>& holds, int stickX, int stickY);

/// From the keys and the gamepad.
dreamcast::ControllerState controllerState(const PlayerInput& input);

/// The second controller's: from the second gamepad alone, through the
/// same gamepad bindings.
dreamcast::ControllerState secondControllerState(const PlayerInput& input);

/// From a list of held actions (an input script's step): the stick's
/// directions at full deflection, opposite ones cancelling.
dreamcast::ControllerState controllerState(std::span<const Action> held);

} // namespace dm::game

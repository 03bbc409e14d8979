#pragma once
// The platform's gamepads, loaded at run time like Vulkan: XInput on
// Windows, SDL2's game controllers on Linux. One pad plays at a time: the
// first connected one, until it is lost; the next one connected is the
// second pad, which plays the console's second controller when the player
// has one plugged in (configuracoes.toml).
#include "game/pad_input.hpp"

#include <functional>
#include <memory>
#include <string>

namespace dm::game {

class Gamepads {
public:
    virtual ~Gamepads() = default;

    /// Reads the pads, once a frame: the reading of the pad in use, all zero
    /// when there is none. Picks up pads plugged in and lets go of pads
    /// pulled out, telling the player in one line each.
    virtual PadState poll() = 0;
    /// The second pad's reading at the last poll, all zero when there is none.
    virtual PadState second() const { return {}; }
    /// The pad in use, by the name the platform gives it; empty when none is.
    virtual std::string inUse() const = 0;
};

/// Opens the platform's gamepads and says in one line on standard error
/// which pad is connected, or that none is. Never fails: without the
/// platform's gamepad library the game plays with the keyboard, and says so.
std::unique_ptr<Gamepads> openGamepads();

using GamepadsFactory = std::function<std::unique_ptr<Gamepads>()>;

/// No pads: what openGamepads gives when the platform has no gamepad library.
std::unique_ptr<Gamepads> noGamepads();

/// Says `line` about the pads on standard error: "Duskmere: gamepad: <line>".
void sayAboutPads(const std::string& line);

} // namespace dm::game

#pragma once
// The keyboard and a gamepad as the game's pad: controles.txt in the game's
// folder binds keys and the gamepad's buttons to the pad's buttons, its
// analog stick and quitting.
#include "game/installed_names.hpp"
#include "game/pad_input.hpp"

#include <array>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace dm::game {

enum class Action {
    Start, A, B, X, Y,
    PadUp, PadDown, PadLeft, PadRight,
    StickUp, StickDown, StickLeft, StickRight,
    LeftTrigger, RightTrigger,
    Quit,
};
inline constexpr std::size_t kActionCount = 16;

/// The keys bound to each action, by their names in key_names.hpp, and the
/// gamepad's buttons bound to it.
struct Controls {
    std::array<std::vector<std::string>, kActionCount> keys;
    std::array<std::vector<PadButton>, kActionCount> padButtons;
};

/// The key list the game's LEIA-ME.txt gives: Enter = Start, Z = A, X = B,
/// A = X, S = Y, arrows = analog stick, I/J/K/L = directional pad,
/// Q and W = the left and right triggers, Escape = quit; on a gamepad its
/// Start, A, B, X, Y, directional pad, LB and RB as the triggers, the left
/// stick as the analog stick, and no button to quit.
Controls defaultControls();

/// The default file, with comments listing the actions, key and button names.
std::string defaultControlsText();

/// Bindings from the file's text: "action = key, key" and, for the gamepad,
/// "controle_action = button, button". Actions the file does not name keep
/// their default keys and buttons; "action =" unbinds one. Unknown actions,
/// keys or buttons are reported in `problems` and ignored.
Controls parseControls(std::string_view text, std::vector<std::string>& problems);

/// Reads controles.txt in `folder`, writing the default file first when it
/// is missing; reports bad lines on standard error.
Controls loadControls(const std::filesystem::path& folder);

/// The input system call's word for the keys held: bit 0 Start, 1 A, 2 B,
/// 3 X, 4 Y, 5 to 8 the pad's up, down, left, right; bits 16-23 the stick's
/// x and 24-31 its y as signed bytes, full deflection (127) in a held
/// direction, right and down positive; opposite directions cancel.
std::uint32_t buttonWord(const Controls& controls, const std::set<std::string>& held);

/// True when a key bound to `action` is among `held`.
bool isHeld(const Controls& controls, Action action, const std::set<std::string>& held);

/// The input word for the gamepad's reading, laid out as buttonWord's: the
/// buttons bound to each action, and the left stick through the dead zone
/// (stickByte), with buttons bound to the analog stick's directions at full
/// deflection on top.
std::uint32_t padWord(const Controls& controls, const PadState& pad, int deadZonePercent);

/// True when a gamepad button bound to `action` is held.
bool isPadHeld(const Controls& controls, Action action, const PadState& pad);

/// Two input words together: a button held in either is held; the sticks'
/// deflections add up, up to full deflection.
std::uint32_t combineWords(std::uint32_t a, std::uint32_t b);

/// The action's name as controles.txt writes it.
std::string_view actionName(Action action);

} // namespace dm::game

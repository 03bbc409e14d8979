#pragma once
// The keyboard as the game's pad: controles.txt in the game's folder binds
// keys to the pad's buttons, its analog stick and quitting.
#include "game/installed_names.hpp"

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
    Quit,
};
inline constexpr std::size_t kActionCount = 14;

/// The keys bound to each action, by their names in key_names.hpp.
struct Controls {
    std::array<std::vector<std::string>, kActionCount> keys;
};

/// The key list the game's LEIA-ME.txt gives: Enter = Start, Z = A, X = B,
/// A = X, S = Y, arrows = analog stick, I/J/K/L = directional pad,
/// Escape = quit.
Controls defaultControls();

/// The default file, with comments listing the actions and key names.
std::string defaultControlsText();

/// Bindings from the file's text: "action = key, key". Actions the file does
/// not name keep their default keys; "action =" unbinds one. Unknown actions
/// or keys are reported in `problems` and ignored.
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

/// The action's name as controles.txt writes it.
std::string_view actionName(Action action);

} // namespace dm::game

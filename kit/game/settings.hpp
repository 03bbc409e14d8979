#pragma once
// The player's settings, configuracoes.toml in the game's folder.
#include "game/installed_names.hpp"
#include "game/pad_input.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace dm::game {

struct Settings {
    int scale = 2;          ///< window = 320x240 times this, 1..6
    bool fullScreen = false;
    int volume = 100;       ///< percent, 0..100
    int deadZone = kDefaultDeadZone; ///< the gamepad stick's, percent of its travel, 0..kMaxDeadZone
    bool secondController = false; ///< a console program gets a second controller, played by the second gamepad
    /// A console program's frames drawn by the graphics device (Vulkan)
    /// instead of the exact software renderer, at this many times the
    /// console's resolution.
    bool gpuRender = false;
    int internalScale = 1; ///< 1..4
};

/// The file the kit writes when there is none: every setting at its
/// default, with comments saying what each does.
std::string defaultSettingsText();

/// Settings from the file's text; lines that are wrong (unknown name, value
/// out of range) keep the default and add one message to `problems`.
Settings parseSettings(std::string_view text, std::vector<std::string>& problems);

/// Reads configuracoes.toml in `folder`, writing the default file first when
/// it is missing; reports bad lines on standard error.
Settings loadSettings(const std::filesystem::path& folder);

} // namespace dm::game

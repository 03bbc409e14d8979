#pragma once
// The F1 overlay: a box of text drawn into the game's frame before it is
// shown, with a small built-in font.
#include "game/controls.hpp"
#include "game/settings.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace dm::game {

/// Draws `lines` in white on a dark box at the frame's top left, clipped to
/// the frame. Letters are shown in upper case; characters the font lacks
/// show as '?'.
void drawOverlay(std::vector<std::uint16_t>& frame, int width, int height, const std::vector<std::string>& lines);

/// The overlay's text: the keys and gamepad buttons of each action and the
/// settings.
std::vector<std::string> overlayText(const Controls& controls, const Settings& settings);

/// `lines` with a line naming the gamepad in use (`pad`, empty for none)
/// after the title.
std::vector<std::string> withPadLine(std::vector<std::string> lines, const std::string& pad);

} // namespace dm::game

#pragma once
// The check that a frame arrived: what --verify asks of the display's read
// back, and what the display's tests ask of a real driver.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dm::game {

/// The 0x00RRGGBB colour a Vulkan device makes of one RGB565 pixel: each
/// channel read as a fraction (value / 31, or / 63 for green) and written back
/// with 8 bits, rounded to nearest: round(value * 255 / 31).
std::uint32_t expandRgb565(std::uint16_t pixel);

/// Compares the width x height RGB565 frame with what the device read back
/// (Display::readBack: 0x00RRGGBB per pixel). Each channel may be one step
/// off expandRgb565: a driver that widens by repeating the top bits
/// ((r5 << 3) | (r5 >> 2)) or truncates lands there. No more: the 6-bit green
/// channel's neighbouring values are only 4 steps apart once widened.
/// Returns the first difference as a message, or nullopt when the frame is
/// all there.
std::optional<std::string> compareReadBack(std::span<const std::uint16_t> frame, int width, int height,
                                           const std::vector<std::uint32_t>& readBack);

} // namespace dm::game

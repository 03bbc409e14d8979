#pragma once

#include <array>
#include <cstddef>

namespace dm::gui {

/// A control's place in the client area, in pixels at 96 DPI.
struct ControlRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const ControlRect&) const = default;
};

/// The window's 22 controls, in creation (and Tab) order.
inline constexpr std::size_t controlCount = 22;

/// Where every control goes for a client area of width W and height H, in
/// creation order. The combobox's height is that of its opened list; the log
/// is never lower than 40 pixels (a minimised window has H = 0).
std::array<ControlRect, controlCount> layoutFor(int width, int height);

} // namespace dm::gui

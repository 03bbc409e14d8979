#pragma once
#include "game/display.hpp"
#include "game/display_vulkan.hpp"

#include <memory>
#include <string>
#include <vector>

namespace dm::game {

/// The game's window on this platform (SDL2 on Linux, Win32 on Windows), as
/// the display needs it: a surface to show frames on, keys and full screen.
class Window {
public:
    virtual ~Window() = default;

    /// Opens a window with a client area of 320x240 * options.scale. Returns
    /// null, with whyNot saying why, when there is no display to open it on;
    /// the display then renders off-screen. Throws when there is a display but
    /// the window cannot be opened on it, and when the window library itself
    /// (SDL2 on Linux) cannot be loaded.
    static std::unique_ptr<Window> open(const DisplayOptions& options, std::string& whyNot);

    /// The instance extensions its surface needs (VK_KHR_surface and the
    /// window system's own).
    virtual std::vector<const char*> surfaceExtensions() const = 0;
    /// Creates the Vulkan surface of the client area. Throws on failure.
    virtual VkSurfaceKHR createSurface(VkInstance instance) = 0;
    /// The client area in pixels; 0 x 0 while minimised.
    virtual VkExtent2D clientSize() const = 0;

    virtual std::vector<KeyEvent> pollEvents(bool& closeRequested) = 0;
    virtual void setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
};

} // namespace dm::game

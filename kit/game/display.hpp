#pragma once
#include "game/guest/contract.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dm::game {

/// Largest frame the game may present.
inline constexpr int kMaxFrameWidth = KIT_MAX_FRAME_WIDTH;
inline constexpr int kMaxFrameHeight = KIT_MAX_FRAME_HEIGHT;

struct DisplayOptions {
    std::string title = "Duskmere";
    int scale = 2;           ///< window client size = 320x240 * scale (kept 4:3); 1..6
    bool fullScreen = false;
    bool offScreen = false;  ///< render into an off-screen image only (no window), e.g. for --verify
};

/// A key as the window reports it, named as controles.txt spells keys:
/// "Enter", "Escape", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right",
/// "F1".."F12", "A".."Z", "0".."9", "LShift", "RShift", "LCtrl", "RCtrl", "LAlt", "RAlt".
/// Keys without such a name are not reported.
struct KeyEvent {
    std::string key;
    bool down = false;
    bool alt = false;        ///< an Alt key was held (for Alt+Enter)
};

/// The game's picture: a window (or an off-screen image) with a Vulkan device that
/// shows RGB565 frames scaled to keep their 4:3 shape (black bars where needed).
class Display {
public:
    virtual ~Display() = default;

    /// Loads Vulkan at run time (vulkan-1.dll / libvulkan.so.1), opens the window
    /// (or, with offScreen or when there is no display to open one on, an
    /// off-screen image) and the device. Throws std::runtime_error with one line
    /// saying what failed, e.g. "Vulkan could not be loaded (libvulkan.so.1)".
    static std::unique_ptr<Display> open(const DisplayOptions& options);

    /// Uploads one frame of width x height RGB565 pixels (rows packed), scales
    /// it into the window and shows it. Does not wait for a 1/60 s tick (the
    /// core paces frames). Throws std::runtime_error on a device failure.
    virtual void present(const std::uint16_t* pixels, int width, int height) = 0;

    /// The last presented frame as rendered by the device at its own size
    /// (width x height, before scaling), read back from the GPU, one
    /// 0x00RRGGBB value per pixel. Used by --verify to check the pixels arrived.
    virtual std::vector<std::uint32_t> readBack() = 0;

    /// Handles pending window events. Returns the key events since the last
    /// call; sets closeRequested when the player closed the window.
    virtual std::vector<KeyEvent> pollEvents(bool& closeRequested) = 0;

    virtual void setFullScreen(bool on) = 0;
    virtual bool fullScreen() const = 0;
    /// False when rendering off-screen.
    virtual bool hasWindow() const = 0;
    /// One line naming the device and where frames go, for the log ("lavapipe, off-screen").
    virtual std::string description() const = 0;
};

} // namespace dm::game

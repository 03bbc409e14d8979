#pragma once
// The game's picture as the game sees it: frames in, key events out. The
// Vulkan display behind it is opened by display_open.hpp.
#include "game/guest/contract.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dm::dreamcast {
struct Scene;
}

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

/// A key as the window reports it, by its name in key_names.hpp (as
/// controles.txt spells it). Keys without such a name are not reported.
struct KeyEvent {
    std::string key;
    bool down = false;
    bool alt = false;        ///< an Alt key was held (for Alt+Enter)
};

/// The game's picture: a window (or an off-screen image) that shows RGB565
/// frames scaled to keep their 4:3 shape (black bars where needed).
class Display {
public:
    virtual ~Display() = default;

    /// Uploads one frame of width x height RGB565 pixels (rows packed), scales
    /// it into the window and shows it. Does not wait for a 1/60 s tick (the
    /// core paces frames). Throws std::runtime_error on a device failure.
    virtual void present(const std::uint16_t* pixels, int width, int height) = 0;

    /// The last presented frame as rendered by the device at its own size
    /// (width x height, before scaling), read back from the GPU, one
    /// 0x00RRGGBB value per pixel. Used by --verify to check the pixels arrived.
    virtual std::vector<std::uint32_t> readBack() = 0;

    /// Draws a console scene on the device at `scale` (1..4) times its size
    /// and shows it as present() shows a frame; readBack then returns that
    /// picture, sceneSize its size. False when the display cannot draw scenes.
    virtual bool presentScene(const dreamcast::Scene& scene, int scale) {
        (void)scene;
        (void)scale;
        return false;
    }
    /// Draws a console scene as presentScene does without showing it: for a
    /// picture the game puts something over before it shows it.
    virtual bool drawScene(const dreamcast::Scene& scene, int scale) {
        (void)scene;
        (void)scale;
        return false;
    }
    /// The size of the picture readBack returns after presentScene.
    virtual void shownSize(int& width, int& height) const { width = height = 0; }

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

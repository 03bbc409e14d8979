#pragma once
// The present system call's side of the game: shows frames through the
// Display, paces them at 60 per second, hands key events and the gamepad's
// reading to the player's input, and under --verify checks the first frame
// and ends the game.
#include "game/display.hpp"
#include "game/gamepads.hpp"
#include "game/frame_pacer.hpp"
#include "game/frame_stats.hpp"
#include "game/player_input.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace dm::game {

using DisplayFactory = std::function<std::unique_ptr<Display>(const DisplayOptions&)>;

struct FrameOptions {
    DisplayOptions display;
    bool verify = false;          ///< check the first frame, print "verify ok" and end
    bool noWait = false;          ///< do not wait for the 1/60 s tick (benchmark)
    std::uint64_t frameLimit = 0; ///< end after this many frames; 0: never
    /// The F1 overlay's text.
    std::vector<std::string> overlayLines;
};

/// Why the frames ended the game.
enum class FrameEnd { None, Quit, Verified, FrameLimit };

class FrameOutput {
public:
    /// The gamepads are opened with the display, except under --verify;
    /// without openGamepads there are none.
    FrameOutput(FrameOptions options, DisplayFactory openDisplay, PlayerInput& input, FrameStats& stats,
                GamepadsFactory openGamepads = {});

    /// Shows a frame of width x height RGB565 pixels and returns its number,
    /// counting from 1. Throws GameFault when the display cannot be opened,
    /// fails, or (under --verify) shows something else than the frame.
    /// The pixels are little-endian 16-bit words, at any alignment.
    std::uint32_t present(const std::uint8_t* pixels, int width, int height);
    /// Shows a console scene drawn by the display's device at `scale` times
    /// its size, as present() shows a frame; with the F1 overlay open, the
    /// picture is read back and shown at most at the largest frame's size,
    /// under the overlay. False when the display cannot draw scenes.
    bool presentScene(const dreamcast::Scene& scene, int scale);
    /// The picture the display shows now, read back from its device, as
    /// 0x00RRGGBB: a scene's at the size it was drawn.
    std::vector<std::uint32_t> shownPicture(unsigned& width, unsigned& height);

    /// Takes the window's pending events (also between frames, when the game
    /// reads its input).
    void pollEvents();

    /// A frame without a new picture (a console program's still screen): the
    /// window's events and the gamepads' reading, as present() takes them.
    void pollInput();

    FrameEnd ended() const { return ended_; }

    /// The last frame shown, as 0x00RRGGBB (each channel widened by
    /// repeating its top bits), for --screenshot; empty before the first.
    std::vector<std::uint32_t> lastFrame(unsigned& width, unsigned& height) const;

private:
    void open();
    void handleKey(const KeyEvent& event);
    void pollPad();
    bool presentSceneUnderOverlay(const dreamcast::Scene& scene, int scale);
    void checkVerify(const std::vector<std::uint16_t>& frame, int width, int height);

    FrameOptions options_;
    DisplayFactory openDisplay_;
    GamepadsFactory openGamepads_;
    PlayerInput& input_;
    FrameStats& stats_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Gamepads> pads_;
    PadState lastPad_;
    FramePacer pacer_;
    std::vector<std::uint16_t> frame_;
    int width_ = 0;
    int height_ = 0;
    std::uint32_t frameNumber_ = 0;
    bool overlay_ = false;
    FrameEnd ended_ = FrameEnd::None;
};

} // namespace dm::game

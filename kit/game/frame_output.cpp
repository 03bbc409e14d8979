/*
 * Carries pictures from the game to the display and brings the player's input back in the same
 * step. The first picture opens the display. present() copies the pixels into frame_, draws the
 * overlay on that copy, shows it and then polls the input; presentScene() has the device draw
 * instead, and goes through present() when the overlay is open. Quit, full screen and the overlay
 * key are acted on here. The end of the game is only noted in ended_, which the owner has to ask
 * for, while display failures are thrown as GameFault.
 */
#include "game/frame_output.hpp"

#include "game/fault.hpp"
#include "game/frame_check.hpp"
#include "game/installed_names.hpp"
#include "game/key_names.hpp"
#include "game/overlay.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace dm::game {
FrameOutput::FrameOutput(FrameOptions options, DisplayFactory openDisplay, PlayerInput& input, FrameStats& stats,
                         GamepadsFactory openGamepads)
    : options_(std::move(options)), openDisplay_(std::move(openDisplay)), openGamepads_(std::move(openGamepads)),
      input_(input), stats_(stats) {
    // The check reads the picture back from the device, so it can do without a window. This has to
    // be set before open() hands the options to the factory.
    if (options_.verify) options_.display.offScreen = true;
}

// Called by the first picture, not by the constructor. If the factory throws, display_ stays empty
// and no pads are opened.
void FrameOutput::open() {
    try {
        display_ = openDisplay_(options_.display);
    } catch (const std::exception& e) {
        throw GameFault(std::string("the picture cannot be shown: ") + e.what());
    }
    std::fprintf(stderr, "Duskmere: video: %s\n", display_->description().c_str());
    if (openGamepads_ && !options_.verify) pads_ = openGamepads_();
}

std::uint32_t FrameOutput::present(const std::uint8_t* pixels, int width, int height) {
    // The clock starts before open(), so the first frame's rendering time includes opening the
    // display.
    const auto start = FrameStats::Clock::now();
    if (!display_) open();
    frame_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    width_ = width;
    height_ = height;
    // Copied as bytes because the source may sit at an odd address. The source must not be frame_
    // itself: the resize above may move it, and memcpy needs separate memory.
    std::memcpy(frame_.data(), pixels, frame_.size() * sizeof(std::uint16_t));
    if (overlay_) drawOverlay(frame_, width, height, withPadLine(options_.overlayLines, pads_ ? pads_->inUse() : ""));
    try {
        display_->present(frame_.data(), width, height);
        if (options_.verify) checkVerify(frame_, width, height);
    } catch (const GameFault&) {
        // The message from checkVerify() is complete already; the handler below would put its own
        // prefix before it, as a GameFault is a std::exception too.
        throw;
    } catch (const std::exception& e) {
        throw GameFault(std::string("the picture cannot be shown: ") + e.what());
    }
    ++frameNumber_;
    stats_.countFrame();
    if (!options_.verify) pollInput();
    stats_.addRendering(FrameStats::Clock::now() - start);
    // With a limit of 3 the third call sets FrameLimit, unless Quit or Verified is noted already.
    // Once a reason is set, the wait below is skipped.
    if (options_.frameLimit != 0 && frameNumber_ >= options_.frameLimit && ended_ == FrameEnd::None) {
        ended_ = FrameEnd::FrameLimit;
    }
    if (!options_.verify && !options_.noWait && ended_ == FrameEnd::None) stats_.addWaiting(pacer_.waitForTick());
    return frameNumber_;
}

bool FrameOutput::presentScene(const dreamcast::Scene& scene, int scale) {
    const auto start = FrameStats::Clock::now();
    if (!display_) open();
    // The overlay is drawn on RGB565 pixels in memory, so a scene drawn by the device has to be
    // read back first.
    if (overlay_ && !options_.verify) return presentSceneUnderOverlay(scene, scale);
    try {
        if (!display_->presentScene(scene, scale)) return false;
    } catch (const std::exception& e) {
        throw GameFault(std::string("the picture cannot be shown: ") + e.what());
    }
    ++frameNumber_;
    stats_.countFrame();
    if (options_.verify) {
        int width = 0, height = 0;
        display_->shownSize(width, height);
        // A scene has no RGB565 frame to be compared with, so the check asks only that the read
        // back holds width x height pixels.
        if (width < 1 || display_->readBack().size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
            throw GameFault("verify failed: the device's picture of the first scene cannot be read back");
        std::printf("%s: frame 1 (%d x %d) drawn by %s\n", kVerifyOk, width, height, display_->description().c_str());
        std::fflush(stdout);
        ended_ = FrameEnd::Verified;
    } else {
        pollInput();
    }
    stats_.addRendering(FrameStats::Clock::now() - start);
    return true;
}

/// The scene drawn, read back, brought within the largest frame by an
/// integer step, and shown as a frame is, under the overlay.
bool FrameOutput::presentSceneUnderOverlay(const dreamcast::Scene& scene, int scale) {
    try {
        if (!display_->drawScene(scene, scale)) return false;
    } catch (const std::exception& e) {
        throw GameFault(std::string("the picture cannot be shown: ") + e.what());
    }
    int width = 0, height = 0;
    display_->shownSize(width, height);
    const std::vector<std::uint32_t> picture = display_->readBack();
    if (width < 1 || height < 1 || picture.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    // Rounded up so that the picture fits: a width of exactly kMaxFrameWidth gives 1, one pixel
    // more gives 2. The larger step serves both directions, which keeps the proportions. Both
    // sizes are at least 1 here, so step is never 0.
    const int step = std::max((width + kMaxFrameWidth - 1) / kMaxFrameWidth, (height + kMaxFrameHeight - 1) / kMaxFrameHeight);
    const int shownWidth = width / step, shownHeight = height / step;
    std::vector<std::uint16_t> frame(static_cast<std::size_t>(shownWidth) * static_cast<std::size_t>(shownHeight));
    for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
            const std::uint32_t p = picture[static_cast<std::size_t>(y * step) * static_cast<std::size_t>(width) +
                                            static_cast<std::size_t>(x * step)];
            // Keeps the top 5, 6 and 5 bits of the channels: 0x00FF8040 gives 0xF800 | 0x0400 |
            // 0x0008 = 0xFC08.
            frame[static_cast<std::size_t>(y) * static_cast<std::size_t>(shownWidth) + static_cast<std::size_t>(x)] =
                static_cast<std::uint16_t>(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) | ((p >> 3) & 0x001Fu));
        }
    }
    // present() copies the pixels, counts the frame and polls the input, so the local vector may
    // go afterwards and presentScene() must not count or poll again.
    present(reinterpret_cast<const std::uint8_t*>(frame.data()), shownWidth, shownHeight);
    return true;
}

std::vector<std::uint32_t> FrameOutput::shownPicture(unsigned& width, unsigned& height) {
    // The size stays 0 x 0 until the read back is known to match it.
    width = height = 0;
    if (!display_) return {};
    int w = 0, h = 0;
    display_->shownSize(w, h);
    std::vector<std::uint32_t> pixels = display_->readBack();
    if (pixels.size() != static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) return {};
    width = static_cast<unsigned>(w);
    height = static_cast<unsigned>(h);
    return pixels;
}

void FrameOutput::checkVerify(const std::vector<std::uint16_t>& frame, int width, int height) {
    const std::vector<std::uint32_t> back = display_->readBack();
    if (const auto difference = compareReadBack(frame, width, height, back)) {
        throw GameFault("verify failed: the first frame did not arrive: " + *difference);
    }
    std::printf("%s: frame 1 (%d x %d) rendered by %s\n", kVerifyOk, width, height, display_->description().c_str());
    std::fflush(stdout);
    // Reached only when the comparison found no difference; finish() in game.cpp takes a --verify
    // run without this mark as failed.
    ended_ = FrameEnd::Verified;
}

std::vector<std::uint32_t> FrameOutput::lastFrame(unsigned& width, unsigned& height) const {
    width = static_cast<unsigned>(width_);
    height = static_cast<unsigned>(height_);
    std::vector<std::uint32_t> out(frame_.size());
    for (std::size_t i = 0; i < frame_.size(); ++i) {
        const std::uint32_t p = frame_[i];
        const std::uint32_t r = (p >> 11) & 0x1Fu, g = (p >> 5) & 0x3Fu, b = p & 0x1Fu;
        // Repeating the top bits makes full intensity 255 and not 248. The pixel 0xFC08 has r 31,
        // g 32 and b 8, which widen to 255, 130 and 66: 0x00FF8242.
        out[i] = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
    }
    return out;
}

void FrameOutput::pollEvents() {
    // The game may read its input before its first frame, when there is no window to ask.
    if (!display_) return;
    bool closeRequested = false;
    input_.newFrame();
    for (const KeyEvent& event : display_->pollEvents(closeRequested)) handleKey(event);
    if (closeRequested) ended_ = FrameEnd::Quit;
}

void FrameOutput::pollInput() {
    pollEvents();
    pollPad();
}

void FrameOutput::pollPad() {
    if (!pads_) return;
    const PadState pad = pads_->poll();
    // Quitting works with the overlay open too, as from the keyboard.
    if (isPadHeld(input_.controls(), Action::Quit, pad) && !isPadHeld(input_.controls(), Action::Quit, lastPad_)) {
        ended_ = FrameEnd::Quit;
    }
    // Kept with the overlay open too, so that a Quit button held over several polls counts as one
    // press.
    lastPad_ = pad;
    // An empty reading lets go of whatever the pad held when the overlay opened. second() belongs
    // to the last poll(), so it has to be read after it.
    input_.pad(overlay_ ? PadState{} : pad);
    input_.secondPad(overlay_ ? PadState{} : pads_->second());
}

void FrameOutput::handleKey(const KeyEvent& event) {
    if (event.down && event.key == keyName(Key::Enter) && event.alt) {
        display_->setFullScreen(!display_->fullScreen());
        return;
    }
    if (event.key == functionKeyName(1)) {
        if (event.down) {
            overlay_ = !overlay_;
            // While the overlay is open key releases do not reach input_, so a key held at the
            // moment of opening would otherwise stay down.
            input_.releaseAll();
        }
        return;
    }
    // Quitting works with the overlay open too, so test the key itself.
    if (event.down && isHeld(input_.controls(), Action::Quit, {event.key})) ended_ = FrameEnd::Quit;
    if (!overlay_) input_.key(event);
}

} // namespace dm::game

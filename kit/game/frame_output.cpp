#include "game/frame_output.hpp"

#include "game/fault.hpp"
#include "game/overlay.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace dm::game {
namespace {

/// A 5- or 6-bit channel widened to 8 bits as a GPU does it (v * 255 / max,
/// rounded); implementations that widen by bit copying differ by at most 1.
int widen(unsigned value, unsigned max) { return static_cast<int>((value * 255 + max / 2) / max); }

std::string rgb(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06X", value & 0xFFFFFFu);
    return text;
}

} // namespace

std::optional<std::string> compareReadBack(const std::vector<std::uint16_t>& frame, int width, int height,
                                           const std::vector<std::uint32_t>& readBack) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (readBack.size() != count) {
        return "the device read back " + std::to_string(readBack.size()) + " pixels for a frame of " +
               std::to_string(width) + " x " + std::to_string(height);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned p = frame[i];
        const unsigned expected = static_cast<unsigned>(widen(p >> 11, 31) << 16 | widen((p >> 5) & 63, 63) << 8 |
                                                        widen(p & 31, 31));
        const unsigned got = readBack[i];
        bool close = true;
        for (int shift = 0; shift <= 16; shift += 8) {
            close = close && std::abs(static_cast<int>((expected >> shift) & 0xFF) -
                                      static_cast<int>((got >> shift) & 0xFF)) <= 4;
        }
        if (!close) {
            return "pixel (" + std::to_string(i % width) + ", " + std::to_string(i / width) + ") read back as " +
                   rgb(got) + " instead of " + rgb(expected);
        }
    }
    return std::nullopt;
}

FrameOutput::FrameOutput(FrameOptions options, DisplayFactory openDisplay, PlayerInput& input, FrameStats& stats)
    : options_(std::move(options)), openDisplay_(std::move(openDisplay)), input_(input), stats_(stats) {
    if (options_.verify) options_.display.offScreen = true;
}

void FrameOutput::open() {
    try {
        display_ = openDisplay_(options_.display);
    } catch (const std::exception& e) {
        throw GameFault(std::string("the picture cannot be shown: ") + e.what());
    }
    std::fprintf(stderr, "Duskmere: video: %s\n", display_->description().c_str());
}

std::uint32_t FrameOutput::present(const std::uint8_t* pixels, int width, int height) {
    const auto start = FrameStats::Clock::now();
    if (!display_) open();
    frame_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    std::memcpy(frame_.data(), pixels, frame_.size() * sizeof(std::uint16_t));
    if (overlay_) drawOverlay(frame_, width, height, options_.overlayLines);
    try {
        display_->present(frame_.data(), width, height);
        if (options_.verify) checkVerify(frame_, width, height);
    } catch (const GameFault&) {
        throw;
    } catch (const std::exception& e) {
        throw GameFault(std::string("the picture cannot be shown: ") + e.what());
    }
    ++frameNumber_;
    stats_.countFrame();
    if (!options_.verify) pollEvents();
    stats_.addRendering(FrameStats::Clock::now() - start);
    if (options_.frameLimit != 0 && frameNumber_ >= options_.frameLimit && ended_ == FrameEnd::None) {
        ended_ = FrameEnd::FrameLimit;
    }
    if (!options_.verify && !options_.noWait && ended_ == FrameEnd::None) stats_.addWaiting(pacer_.waitForTick());
    return frameNumber_;
}

void FrameOutput::checkVerify(const std::vector<std::uint16_t>& frame, int width, int height) {
    const std::vector<std::uint32_t> back = display_->readBack();
    if (const auto difference = compareReadBack(frame, width, height, back)) {
        throw GameFault("verify failed: the first frame did not arrive: " + *difference);
    }
    std::printf("verify ok: frame 1 (%d x %d) rendered by %s\n", width, height, display_->description().c_str());
    std::fflush(stdout);
    ended_ = FrameEnd::Verified;
}

void FrameOutput::pollEvents() {
    if (!display_) return;
    bool closeRequested = false;
    input_.newFrame();
    for (const KeyEvent& event : display_->pollEvents(closeRequested)) handleKey(event);
    if (closeRequested) ended_ = FrameEnd::Quit;
}

void FrameOutput::handleKey(const KeyEvent& event) {
    if (event.down && event.key == "Enter" && event.alt) {
        display_->setFullScreen(!display_->fullScreen());
        return;
    }
    if (event.key == "F1") {
        if (event.down) {
            overlay_ = !overlay_;
            input_.releaseAll();
        }
        return;
    }
    // Quitting works with the overlay open too, so test the key itself.
    if (event.down && isHeld(input_.controls(), Action::Quit, {event.key})) ended_ = FrameEnd::Quit;
    if (!overlay_) input_.key(event);
}

} // namespace dm::game

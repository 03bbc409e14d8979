#pragma once
// Stand-ins for the platform layer in the game's unit tests: a display that
// keeps what it was shown and hands out scripted key events, gamepads that
// hand out a set reading, and a sound output that counts samples.
#include "game/audio_out.hpp"
#include "game/display.hpp"
#include "game/gamepads.hpp"

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace dm::game::test {

struct FakeDisplayLog {
    DisplayOptions options;
    int opened = 0;
    std::vector<std::vector<std::uint16_t>> frames;
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    /// Each poll hands out the first batch.
    std::deque<std::vector<KeyEvent>> events;
    bool closeOnPoll = false;
    /// readBack returns this when set, else the frame widened by bit copying.
    std::vector<std::uint32_t> readBack;
    std::string openError; ///< opening the display throws this when set
    int scenesShown = 0;   ///< presentScene calls
    int scenesDrawn = 0;   ///< drawScene calls
    int sceneWidth = 0, sceneHeight = 0; ///< what shownSize says
};

class FakeDisplay : public Display {
public:
    explicit FakeDisplay(FakeDisplayLog& log) : log_(log) {}

    static DisplayFactory factory(FakeDisplayLog& log) {
        return [&log](const DisplayOptions& options) -> std::unique_ptr<Display> {
            if (!log.openError.empty()) throw std::runtime_error(log.openError);
            log.options = options;
            ++log.opened;
            return std::make_unique<FakeDisplay>(log);
        };
    }

    void present(const std::uint16_t* pixels, int width, int height) override {
        log_.frames.emplace_back(pixels, pixels + width * height);
        log_.width = width;
        log_.height = height;
    }
    std::vector<std::uint32_t> readBack() override {
        if (!log_.readBack.empty()) return log_.readBack;
        std::vector<std::uint32_t> out;
        for (std::uint32_t p : log_.frames.back()) {
            const std::uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            out.push_back((r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2));
        }
        return out;
    }
    std::vector<KeyEvent> pollEvents(bool& closeRequested) override {
        closeRequested = log_.closeOnPoll;
        if (log_.events.empty()) return {};
        std::vector<KeyEvent> batch = log_.events.front();
        log_.events.pop_front();
        return batch;
    }
    bool presentScene(const dreamcast::Scene&, int) override {
        ++log_.scenesShown;
        return true;
    }
    bool drawScene(const dreamcast::Scene&, int) override {
        ++log_.scenesDrawn;
        return true;
    }
    void shownSize(int& width, int& height) const override {
        width = log_.sceneWidth;
        height = log_.sceneHeight;
    }
    void setFullScreen(bool on) override { log_.fullScreen = on; }
    bool fullScreen() const override { return log_.fullScreen; }
    bool hasWindow() const override { return !log_.options.offScreen; }
    std::string description() const override { return "fake display"; }

private:
    FakeDisplayLog& log_;
};

class FakeAudio : public AudioOut {
public:
    std::size_t queue(const std::int16_t* samples, std::size_t count) override {
        received.insert(received.end(), samples, samples + count);
        return count < limit ? count : limit;
    }
    std::string description() const override { return "sound: fake"; }
    std::vector<std::int16_t> received;
    std::size_t limit = static_cast<std::size_t>(-1);
};

struct FakeGamepadsLog {
    int opened = 0;
    int polls = 0;
    PadState reading; ///< what every poll returns
    PadState second;  ///< the second pad's, at every poll
    std::string name; ///< the pad in use; empty for none
};

class FakeGamepads : public Gamepads {
public:
    explicit FakeGamepads(FakeGamepadsLog& log) : log_(log) {}

    static GamepadsFactory factory(FakeGamepadsLog& log) {
        return [&log]() -> std::unique_ptr<Gamepads> {
            ++log.opened;
            return std::make_unique<FakeGamepads>(log);
        };
    }

    PadState poll() override {
        ++log_.polls;
        return log_.reading;
    }
    PadState second() const override { return log_.second; }
    std::string inUse() const override { return log_.name; }

private:
    FakeGamepadsLog& log_;
};

} // namespace dm::game::test

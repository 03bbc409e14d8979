// Where SDL finds no display, the display falls back to an off-screen image.
#include "game/display.hpp"
#include "game/display_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace dm::game {
namespace {

/// Hides the X11 and Wayland displays from SDL for one case.
class NoDisplay {
public:
    NoDisplay() {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value != nullptr ? value : "", value != nullptr});
            unsetenv(name);
        }
    }
    ~NoDisplay() {
        for (const Saved& s : saved_) {
            if (s.present) setenv(s.name.c_str(), s.value.c_str(), 1);
        }
    }

private:
    struct Saved { std::string name, value; bool present; };
    std::vector<Saved> saved_;
};

TEST(DisplayFallback, WithoutADisplayFramesRenderOffScreen) {
    NoDisplay hidden;
    DisplayOptions options;  // a window asked for
    auto display = Display::open(options);
    EXPECT_FALSE(display->hasWindow());
    EXPECT_NE(display->description().find("off-screen (no display"), std::string::npos) << display->description();
    std::vector<std::uint16_t> frame(320 * 240, 0x07E0);
    display->present(frame.data(), 320, 240);
    EXPECT_TRUE(frameShows(display->readBack(), frame.data(), 320, 240));
    bool close = true;
    EXPECT_TRUE(display->pollEvents(close).empty());
    EXPECT_FALSE(close);
    display->setFullScreen(true);  // nothing to make full screen
    EXPECT_FALSE(display->fullScreen());
}

} // namespace
} // namespace dm::game

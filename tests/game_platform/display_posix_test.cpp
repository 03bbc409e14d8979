// Where SDL finds no display, the display falls back to an off-screen image.
#include "game/display_open.hpp"
#include "game/frame_check.hpp"
#include "scoped_variable.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dm::game {
namespace {

/// Hides the X11 and Wayland displays from SDL for one case.
struct NoDisplay {
    ScopedVariable x11{"DISPLAY", nullptr};
    ScopedVariable wayland{"WAYLAND_DISPLAY", nullptr};
};

TEST(DisplayFallback, WithoutADisplayFramesRenderOffScreen) {
    NoDisplay hidden;
    DisplayOptions options;  // a window asked for
    auto display = openVulkanDisplay(options);
    EXPECT_FALSE(display->hasWindow());
    EXPECT_NE(display->description().find("off-screen (no display"), std::string::npos) << display->description();
    std::vector<std::uint16_t> frame(320 * 240, 0x07E0);
    display->present(frame.data(), 320, 240);
    EXPECT_EQ(compareReadBack(frame, 320, 240, display->readBack()), std::nullopt);
    bool close = true;
    EXPECT_TRUE(display->pollEvents(close).empty());
    EXPECT_FALSE(close);
    display->setFullScreen(true);  // nothing to make full screen
    EXPECT_FALSE(display->fullScreen());
}

} // namespace
} // namespace dm::game

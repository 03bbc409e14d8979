// The display against a real Vulkan driver (lavapipe natively; under Wine the
// same driver behind Wine's vulkan-1.dll).
#include "game/display_open.hpp"
#include "game/frame_check.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace dm::game {
namespace {

/// Every pixel different from its neighbours, and over a large frame every
/// value of every channel: a swapped channel, a shifted row or a wrong row
/// pitch all show.
std::vector<std::uint16_t> pattern(int width, int height, unsigned seed = 0) {
    std::vector<std::uint16_t> pixels(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint32_t v = std::uint32_t(x) * 2654435761u ^ (std::uint32_t(y) + seed) * 40503u;
            pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = std::uint16_t(v ^ (v >> 16));
        }
    }
    return pixels;
}

DisplayOptions offScreen() {
    DisplayOptions options;
    options.offScreen = true;
    return options;
}

TEST(DisplayOffScreen, FramesOfEverySizeComeBackAsPresented) {
    auto display = openVulkanDisplay(offScreen());
    EXPECT_FALSE(display->hasWindow());
    EXPECT_NE(display->description().find("off-screen"), std::string::npos) << display->description();
    EXPECT_TRUE(display->readBack().empty()) << "nothing presented yet";
    // One display through a change of size after another: the frame images are reused.
    const struct { int width, height; } sizes[] = {{640, 480}, {320, 240}, {320, 241}, {1, 1},
                                                   {639, 1},   {1, 480},   {17, 13},   {640, 480}};
    unsigned seed = 0;
    for (auto size : sizes) {
        auto frame = pattern(size.width, size.height, ++seed);
        display->present(frame.data(), size.width, size.height);
        std::vector<std::uint32_t> shown = display->readBack();
        ASSERT_EQ(shown.size(), frame.size()) << size.width << "x" << size.height;
        EXPECT_EQ(compareReadBack(frame, size.width, size.height, shown), std::nullopt)
            << size.width << "x" << size.height;
    }
}

TEST(DisplayOffScreen, EveryRgb565ColourArrivesAsTheExpansionSays) {
    auto display = openVulkanDisplay(offScreen());
    std::vector<std::uint16_t> all(65536);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = std::uint16_t(i);
    display->present(all.data(), 256, 256);
    std::vector<std::uint32_t> shown = display->readBack();
    ASSERT_EQ(compareReadBack(all, 256, 256, shown), std::nullopt);
    // Mesa's CPU driver rounds exactly; other devices may be one step off.
    if (display->description().find("llvmpipe") == std::string::npos) return;
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(shown[i], expandRgb565(all[i])) << std::hex << "RGB565 " << i;
    }
}

TEST(DisplayOffScreen, ReadBackShowsTheLastOfSeveralFrames) {
    auto display = openVulkanDisplay(offScreen());
    for (unsigned seed = 1; seed <= 5; ++seed) {
        auto frame = pattern(320, 240, seed);
        display->present(frame.data(), 320, 240);
    }
    EXPECT_EQ(compareReadBack(pattern(320, 240, 5), 320, 240, display->readBack()), std::nullopt);
    EXPECT_NE(compareReadBack(pattern(320, 240, 4), 320, 240, display->readBack()), std::nullopt);
}

TEST(DisplayOffScreen, FramesOutsideTheAllowedSizesAreRefusedWithOneLine) {
    auto display = openVulkanDisplay(offScreen());
    std::vector<std::uint16_t> pixels(641 * 481);
    const struct { int width, height; } sizes[] = {{0, 10}, {10, 0}, {641, 480}, {640, 481}, {-1, 5}};
    for (auto size : sizes) {
        try {
            display->present(pixels.data(), size.width, size.height);
            ADD_FAILURE() << size.width << "x" << size.height << " was taken";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "a frame of " + std::to_string(size.width) + "x" +
                                                 std::to_string(size.height) + " pixels is outside 1x1 to 640x480");
        }
    }
    // The display still works after the refusals.
    auto frame = pattern(64, 48);
    display->present(frame.data(), 64, 48);
    EXPECT_EQ(compareReadBack(frame, 64, 48, display->readBack()), std::nullopt);
}

TEST(DisplayOffScreen, AVulkanThatCannotBeLoadedIsNamedInOneLine) {
    const std::string missing = std::string("missing-") + defaultVulkanLibrary();
    try {
        openVulkanDisplayFrom(offScreen(), missing);
        FAIL() << "a display opened without Vulkan";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Vulkan could not be loaded (" + missing + ")");
    }
    // The real library still loads afterwards.
    EXPECT_NE(openVulkanDisplay(offScreen()), nullptr);
}

/// Where Vulkan loads but no driver can start: a loader without drivers, or
/// Wine without an X display (Wine's vulkan-1.dll takes its driver from Wine's
/// X11 graphics driver). The tests that make such a place set
/// DM_EXPECT_NO_VULKAN to the line expected.
TEST(DisplayWithoutDriver, OpeningFailsWithOneLineNamingTheStep) {
    const char* expected = std::getenv("DM_EXPECT_NO_VULKAN");
    if (expected == nullptr) GTEST_SKIP() << "only where no Vulkan driver can start";
    for (bool offScreenAsked : {true, false}) {
        DisplayOptions options;
        options.offScreen = offScreenAsked;
        try {
            openVulkanDisplay(options);
            ADD_FAILURE() << "a display opened without a Vulkan driver";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), expected);
        }
    }
}

/// With a display (the Xvfb test, which sets DM_EXPECT_WINDOW) the window
/// must open; without one the case has nothing to look at.
TEST(DisplayWindow, FramesGoToTheWindowAndCanBeReadBack) {
    DisplayOptions options;
    options.title = "Duskmere platform test";
    auto display = openVulkanDisplay(options);
    if (!display->hasWindow()) {
        if (std::getenv("DM_EXPECT_WINDOW") != nullptr) FAIL() << "no window: " << display->description();
        GTEST_SKIP() << display->description();
    }
    EXPECT_NE(display->description().find("window"), std::string::npos) << display->description();
    for (unsigned seed = 1; seed <= 3; ++seed) {
        auto frame = pattern(320, 240, seed);
        display->present(frame.data(), 320, 240);
        bool close = true;
        display->pollEvents(close);
        EXPECT_FALSE(close);
    }
    EXPECT_EQ(compareReadBack(pattern(320, 240, 3), 320, 240, display->readBack()), std::nullopt);
    display->setFullScreen(true);
    EXPECT_TRUE(display->fullScreen());
    auto big = pattern(640, 480, 9);
    display->present(big.data(), 640, 480);  // into a swapchain made anew for the new size
    display->present(big.data(), 640, 480);
    EXPECT_EQ(compareReadBack(big, 640, 480, display->readBack()), std::nullopt);
    display->setFullScreen(false);
    EXPECT_FALSE(display->fullScreen());
    display->present(big.data(), 640, 480);
}

} // namespace
} // namespace dm::game

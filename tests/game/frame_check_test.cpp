// The check that a frame arrived: the RGB565 widening a Vulkan device does,
// and how far a read back may stray from it.
#include "game/frame_check.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dm::game {
namespace {

// Pins down the 0x00RRGGBB colour expected for an RGB565 pixel and how closely a device's read
// back must match it. expandRgb565 is tested by itself first; the later tests give compareReadBack
// a 16-bit frame, its width and height, and the 32-bit pixels read back. The result is nullopt on
// a match, otherwise a sentence naming the first pixel that differs or the wrong pixel count.
TEST(FrameCheckTest, EachChannelWidenedTo8BitsRoundedToNearest) {
    struct Case { std::uint16_t pixel; std::uint32_t colour; };
    const Case cases[] = {
        {0x0000, 0x000000}, {0xFFFF, 0xFFFFFF},
        {0xF800, 0xFF0000}, {0x07E0, 0x00FF00}, {0x001F, 0x0000FF},
        {3 << 11, 25 << 16},   // 3 * 255 / 31 = 24.7; repeating bits would give 24
        {16 << 11, 132 << 16}, // 131.6
        {12 << 5, 49 << 8},    // green has 6 bits: 12 * 255 / 63 = 48.6
        {1, 8},
    };
    for (const Case& c : cases) EXPECT_EQ(expandRgb565(c.pixel), c.colour) << std::hex << c.pixel;
}

// The margin is one 8-bit step per channel: red 25 may come back as 24 but not 23. A neighbouring
// green value is 5 steps away (130 against 125), so it can't pass as rounding.
TEST(FrameCheckTest, AllowsOneStepAndNothingMore) {
    // Red 3 widens to 25; green 32 (of 63) to 130, its neighbour 31 to 125.
    const std::vector<std::uint16_t> frame = {3 << 11, 32 << 5};
    struct Case {
        const char* what;
        std::vector<std::uint32_t> readBack;
        std::optional<std::string> difference;
    };
    const Case cases[] = {
        {"rounded", {25 << 16, 130 << 8}, std::nullopt},
        {"bits repeated", {24 << 16, 130 << 8}, std::nullopt},
        {"truncated", {24 << 16, 129 << 8}, std::nullopt},
        {"two steps off", {23 << 16, 130 << 8}, "pixel (0, 0) read back as #170000 instead of #190000"},
        {"green one 6-bit value off", {25 << 16, 125 << 8}, "pixel (1, 0) read back as #007D00 instead of #008200"},
        {"green 4 steps off", {25 << 16, 126 << 8}, "pixel (1, 0) read back as #007E00 instead of #008200"},
        {"pixels swapped", {130 << 8, 25 << 16}, "pixel (0, 0) read back as #008200 instead of #190000"},
        {"not 0x00RRGGBB", {0xFF190000, 130 << 8}, "pixel (0, 0) read back as #FF190000 instead of #190000"},
        {"too few pixels", {25 << 16}, "the device read back 1 pixels for a frame of 2 x 1"},
        {"too many pixels", {25 << 16, 130 << 8, 0}, "the device read back 3 pixels for a frame of 2 x 1"},
    };
    for (const Case& c : cases) EXPECT_EQ(compareReadBack(frame, 2, 1, c.readBack), c.difference) << c.what;
}

TEST(FrameCheckTest, NamesThePixelByColumnAndRow) {
    // Width 3 puts index 4 at column 4 % 3 = 1, row 4 / 3 = 1.
    const std::vector<std::uint16_t> frame(6, 0xFFFF);
    std::vector<std::uint32_t> readBack(6, 0xFFFFFF);
    readBack[4] = 0xFFFF00;
    EXPECT_EQ(compareReadBack(frame, 3, 2, readBack), "pixel (1, 1) read back as #FFFF00 instead of #FFFFFF");
    // An empty frame is a difference even though zero pixels were due and zero came back.
    EXPECT_EQ(compareReadBack(frame, 0, 2, {}), "the device read back 0 pixels for a frame of 0 x 2");
}

} // namespace
} // namespace dm::game

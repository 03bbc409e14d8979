/*
 * Checks the control rectangles for a full client area, then the two parts that depend on its
 * size: the log's height and the controls tied to the right edge.
 */
#include "gui/layout.hpp"

#include <gtest/gtest.h>

namespace dm::gui {
namespace {

TEST(Layout, ClientAreaOfTheStartSize) {
    const auto rects = layoutFor(744, 601);
    // Worked from the formulas: 744 - 24 = 720 for full-width rows, 744 - 296 = 448 for the path
    // fields, 744 - 122 = 622 for the browse buttons and 601 - 378 = 223 for the log.
    const ControlRect expected[controlCount] = {
        {12, 12, 720, 36},   {12, 58, 150, 20},   {162, 54, 220, 200}, {12, 92, 150, 20},
        {162, 88, 448, 24},  {622, 88, 110, 24},  {12, 124, 150, 20},  {162, 120, 448, 24},
        {622, 120, 110, 24}, {12, 156, 720, 22},  {30, 178, 702, 20},  {12, 204, 720, 22},
        {30, 226, 702, 20},  {12, 256, 120, 30},  {140, 256, 120, 30}, {268, 256, 120, 30},
        {396, 256, 120, 30}, {642, 256, 90, 30},  {12, 296, 720, 20},  {12, 318, 720, 18},
        {12, 346, 720, 18},  {12, 366, 720, 223},
    };
    for (std::size_t i = 0; i < controlCount; ++i) EXPECT_EQ(rects[i], expected[i]) << "control " << i + 1;
}

TEST(Layout, LogHeightFollowsTheClientHeightDownToForty) {
    struct Case {
        int width, height;
        ControlRect log;
    };
    // The limit lies at a height of 418: 419 - 378 = 41 is used as it is, 418 gives exactly 40,
    // and 300 would give -78 and is raised to 40.
    const Case cases[] = {
        {1000, 800, {12, 366, 976, 422}},
        {700, 419, {12, 366, 676, 41}},
        {700, 418, {12, 366, 676, 40}},
        {700, 300, {12, 366, 676, 40}},
        {0, 0, {12, 366, -24, 40}}, // minimised: the height never goes negative
    };
    // Index 21 is the log, the last of the 22 controls.
    for (const Case& c : cases) EXPECT_EQ(layoutFor(c.width, c.height)[21], c.log) << c.width << "x" << c.height;
}

TEST(Layout, RightAlignedControlsFollowTheWidth) {
    const auto rects = layoutFor(1000, 700);
    EXPECT_EQ(rects[5], (ControlRect{878, 88, 110, 24}));  // disc browse
    EXPECT_EQ(rects[8], (ControlRect{878, 120, 110, 24})); // folder browse
    EXPECT_EQ(rects[17], (ControlRect{898, 256, 90, 30})); // help
    EXPECT_EQ(rects[4].width, 704);
    // The combobox and the labels do not move.
    EXPECT_EQ(rects[2], (ControlRect{162, 54, 220, 200}));
}

} // namespace
} // namespace dm::gui

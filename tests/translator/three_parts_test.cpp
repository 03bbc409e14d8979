// Runs the translation of an image of three parts (make_three_parts.py),
// built as the game's is: straight-line code that falls through both part
// boundaries and every page boundary, a branch from one part into the next,
// and stops inside a part. Were the kit's sizes of parts and pages not the
// translator's, the runs would enter the wrong page's code.
#include "sh4/runner.hpp"

#include <gtest/gtest.h>

namespace {

using zr::sh4::Sh4Bus;
using zr::sh4::Sh4State;

constexpr std::uint32_t kBase = 0x8C010000u;
constexpr std::uint32_t kSize = 2 * 16384 + 512;
constexpr std::uint32_t kReturn = 0x8C000100u;
constexpr std::uint32_t kAddsToTheReturn = 16631;

struct ThreePartsTest : ::testing::Test {
    Sh4State s;
    Sh4Bus bus;
    void runUntil(std::uint32_t stopAt) {
        zr::sh4::runUntil(dm::image::runBlock, s, bus, {kBase, kSize}, stopAt);
    }
};

TEST_F(ThreePartsTest, RunsAcrossBothPartBoundariesToTheReturn) {
    s.pc = kBase;
    s.pr = kReturn;
    runUntil(kReturn);
    EXPECT_EQ(s.r[1], kAddsToTheReturn);
}

TEST_F(ThreePartsTest, StopsExactlyInsideEachPart) {
    struct Case {
        std::uint32_t stop;  // byte offset
        std::uint32_t adds;  // r1 there
    };
    const Case cases[] = {
        {0x0100u, 0x80u},          // part 0
        {0x4000u, 0x2000u},        // the first byte of part 1
        {0x5002u, 0x2801u},        // inside part 1, inside a page
        {0x8008u, 0x3FFDu},        // the branch's target, in part 2
        {0x8100u, 0x3FFDu + 0x7Cu}, // a page of part 2
    };
    for (const Case& c : cases) {
        s = Sh4State{};
        s.pc = kBase;
        s.pr = kReturn;
        runUntil(kBase + c.stop);
        EXPECT_EQ(s.pc, kBase + c.stop) << std::hex << c.stop;
        EXPECT_EQ(s.r[1], c.adds) << std::hex << c.stop;
        runUntil(kReturn);
        EXPECT_EQ(s.r[1], kAddsToTheReturn) << "after the stop at " << std::hex << c.stop;
    }
}

TEST_F(ThreePartsTest, AStopThatIsNeverReachedEndsNothingEarly) {
    // 0x7FFC lies in the words that the branch skips: runBlock runs on to the
    // return, out of the image.
    s.pc = kBase;
    s.pr = kReturn;
    EXPECT_TRUE(dm::image::runBlock(s, bus, kBase, kBase + 0x7FFCu));
    while (s.pc != kReturn) ASSERT_TRUE(dm::image::runBlock(s, bus, kBase, kBase + 0x7FFCu));
    EXPECT_EQ(s.r[1], kAddsToTheReturn);
}

} // namespace

// Runs translated code on the kit runtime: the contract of runBlock for a
// small image (data/run_block.bin, translated at build time).
//   position 0: mov #5,r1   1: add #1,r1   2: rts   3..127: nop
//   position 128: an illegal word   129: nop
#include "sh4/image.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using zr::sh4::Sh4Bus;
using zr::sh4::Sh4State;

constexpr std::uint32_t kBase = 0x8C010000u;
constexpr std::uint32_t kSize = 260;
constexpr std::uint32_t kNever = 0;  // below kBase: never stops

class RunBlockTest : public ::testing::Test {
protected:
    bool run(std::uint32_t pc, std::uint32_t base = kBase, std::uint32_t stopBefore = kNever) {
        s.pc = pc;
        return dm::image::runBlock(s, bus, base, stopBefore);
    }
    Sh4State s;
    Sh4Bus bus;
};

TEST_F(RunBlockTest, RejectsAddressesOutsideTheImage) {
    s.r[1] = 77;
    EXPECT_FALSE(run(kBase + 2, kBase + 2));        // base not a multiple of 4
    EXPECT_FALSE(run(kBase, kBase + 2));
    EXPECT_FALSE(run(kBase + kSize));               // just past the image
    EXPECT_FALSE(run(kBase + 1));                   // odd offset
    EXPECT_FALSE(run(kBase - 2));                   // below base
    EXPECT_EQ(s.r[1], 77u);
}

TEST_F(RunBlockTest, RunsStraightLineCodeToTheReturn) {
    s.pr = 0x8C000100u;
    EXPECT_TRUE(run(kBase));
    EXPECT_EQ(s.r[1], 6u);
    EXPECT_EQ(s.pc, 0x8C000100u);
}

TEST_F(RunBlockTest, StopsBeforeTheGivenAddress) {
    EXPECT_TRUE(run(kBase, kBase, kBase + 2));
    EXPECT_EQ(s.r[1], 5u);
    EXPECT_EQ(s.pc, kBase + 2);
    s.r[1] = 9;
    EXPECT_TRUE(run(kBase, kBase, kBase));          // stop at the entry: nothing runs
    EXPECT_EQ(s.pc, kBase);
    EXPECT_EQ(s.r[1], 9u);
}

TEST_F(RunBlockTest, EntersInTheMiddle) {
    s.pr = 0x8C000200u;
    EXPECT_TRUE(run(kBase + 2));
    EXPECT_EQ(s.r[1], 1u);
    EXPECT_EQ(s.pc, 0x8C000200u);
}

TEST_F(RunBlockTest, FallsOffThePageAndTheImage) {
    s.set_t(true);
    EXPECT_TRUE(run(kBase + 6));
    EXPECT_EQ(s.pc, kBase + 256);                   // first address of the next page
    EXPECT_TRUE(s.t());
    EXPECT_TRUE(run(kBase + 258));
    EXPECT_EQ(s.pc, kBase + kSize);
    EXPECT_FALSE(run(s.pc));
}

TEST_F(RunBlockTest, IllegalWordRaisesWhenExecuted) {
    s.set_t(true);
    try {
        run(kBase + 256);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "illegal SH-4 instruction");
    }
    EXPECT_EQ(s.pc, kBase + 256);
    EXPECT_TRUE(s.t());
}

} // namespace

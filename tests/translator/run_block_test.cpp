// Runs translated code on the kit runtime: the contract of runBlock for a
// small image (data/run_block.bin, translated at build time and built as the
// game's translation is).
//   position 0: mov #5,r1   1: add #1,r1   2: rts   3: nop
//   position 4: shld r0,r1   5: rts   6: nop   7: shad r0,r1   8: rts   9..127: nop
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
    // One call runs on while the code stays in the part: stopped at the
    // illegal word (position 128), it ends there.
    s.set_t(true);
    EXPECT_TRUE(run(kBase + 18, kBase, kBase + 256));
    EXPECT_EQ(s.pc, kBase + 256);
    EXPECT_TRUE(s.t());
    EXPECT_TRUE(run(kBase + 258));
    EXPECT_EQ(s.pc, kBase + kSize);
    EXPECT_FALSE(run(s.pc));
}

TEST_F(RunBlockTest, ShiftCountsOfThirtyTwo) {
    struct Case {
        std::uint32_t entry;  // shld or shad
        std::int32_t count;
        std::uint32_t value;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {kBase + 8, -32, 0x80001234u, 0u},            // shld: logical shift by 32 clears
        {kBase + 8, 32, 0x80001234u, 0x80001234u},    // 32 & 31 = 0: unchanged
        {kBase + 8, -4, 0x80001234u, 0x08000123u},
        {kBase + 14, -32, 0x80001234u, 0xFFFFFFFFu},  // shad: arithmetic shift by 32 fills with the sign
        {kBase + 14, -32, 0x00001234u, 0u},
        {kBase + 14, 32, 0x80001234u, 0x80001234u},
        {kBase + 14, 4, 0x00001234u, 0x00012340u},
    };
    for (const Case& c : cases) {
        s.r[0] = static_cast<std::uint32_t>(c.count);
        s.r[1] = c.value;
        s.pr = 0x8C000300u;
        EXPECT_TRUE(run(c.entry));
        EXPECT_EQ(s.r[1], c.expected) << "entry " << std::hex << c.entry << " count " << std::dec << c.count;
        EXPECT_EQ(s.pc, 0x8C000300u);
    }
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

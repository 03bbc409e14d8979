#include "sh4/part_loop.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zr::sh4 {
namespace {

constexpr std::uint32_t kBase = 0x8C010000u;
// A stand-in for the translated code of an image of two parts, the second
// one 0x100 bytes long: every block records where it was entered and the
// stop it was given, then moves on by 0x40 bytes; the block at 0x80 in the
// first part jumps to 0x8C000000 (outside the image), the one at 0xC0 halts.
std::vector<std::uint32_t> entered;
std::vector<std::uint32_t> stops;

bool fakeBlock(Sh4State& s, Sh4Bus&, std::uint32_t base, std::uint32_t stopBefore) {
    if (s.pc - base >= kPartBytes + 0x100u) return false;
    entered.push_back(s.pc);
    stops.push_back(stopBefore);
    const std::uint32_t offset = s.pc - base;
    if (offset == 0x80u && s.r[0] == 1) s.pc = 0x8C000000u;
    else if (offset == 0xC0u) s.halted = true, s.pc += 0x40u;
    else s.pc += 0x40u;
    return true;
}

} // namespace
} // namespace zr::sh4

ZR_SH4_PART_LOOP(0, 0u, zr::sh4::fakeBlock)
ZR_SH4_PART_LOOP(1, zr::sh4::kPartBytes, zr::sh4::fakeBlock)

namespace zr::sh4 {
namespace {

constexpr PartLoop kLoops[] = {zr_sh4_part_loop_0, zr_sh4_part_loop_1};

struct PartLoopFixture : ::testing::Test {
    Sh4State s;
    Sh4Bus bus;
    void SetUp() override {
        entered.clear();
        stops.clear();
    }
    bool runBlock(std::uint32_t pc, std::uint32_t stopBefore, std::uint32_t base = kBase) {
        s.pc = pc;
        return runPartLoops(kLoops, s, bus, base, stopBefore);
    }
};

TEST_F(PartLoopFixture, RefusesWhatRunBlockRefuses) {
    struct Case {
        const char* what;
        std::uint32_t base;
        std::uint32_t pc;
    };
    const Case cases[] = {
        {"base not a multiple of 4", kBase + 2u, kBase + 2u},
        {"pc below the base", kBase, kBase - 2u},
        {"odd offset", kBase, kBase + 1u},
        {"past the last part", kBase, kBase + 2u * kPartBytes},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(runBlock(c.pc, c.base - 1u, c.base)) << c.what;
        EXPECT_EQ(s.pc, c.pc) << c.what;
    }
    EXPECT_TRUE(entered.empty());
}

TEST_F(PartLoopFixture, RunsBlocksUntilThePartEndsWithNoStopInsideTheBlocks) {
    s.r[0] = 0;
    const std::uint32_t start = kBase + kPartBytes - 0x80u;
    EXPECT_TRUE(runBlock(start, kBase - 1u));
    EXPECT_EQ(entered, (std::vector<std::uint32_t>{start, start + 0x40u}));
    EXPECT_EQ(s.pc, kBase + kPartBytes) << "stops where the next part begins";
    for (std::uint32_t stop : stops) EXPECT_EQ(stop, kBase - 1u);
}

TEST_F(PartLoopFixture, EndsAtAStopOutsideTheImageOrWhenAHandlerHalts) {
    s.r[0] = 1;
    EXPECT_TRUE(runBlock(kBase, 0x8C000000u));
    EXPECT_EQ(s.pc, 0x8C000000u);
    EXPECT_EQ(entered.size(), 3u);
    s.r[0] = 0;
    entered.clear();
    EXPECT_TRUE(runBlock(kBase, kBase - 1u));
    EXPECT_TRUE(s.halted);
    EXPECT_EQ(entered.back(), kBase + 0xC0u);
}

TEST_F(PartLoopFixture, StopsInsideTheImageOnlyWhereItStarts) {
    EXPECT_TRUE(runBlock(kBase + 0x40u, kBase + 0x40u));
    EXPECT_EQ(s.pc, kBase + 0x40u);
    EXPECT_TRUE(entered.empty());
    EXPECT_THROW(runBlock(kBase, kBase + 0x80u), std::logic_error);
    EXPECT_TRUE(entered.empty());
}

TEST_F(PartLoopFixture, PastTheEndOfTheLastPartFindsNoCode) {
    EXPECT_FALSE(runBlock(kBase + kPartBytes + 0x100u, kBase - 1u));
    EXPECT_TRUE(runBlock(kBase + kPartBytes + 0x80u, kBase - 1u)) << "ran blocks, then found no code";
    EXPECT_EQ(s.pc, kBase + kPartBytes + 0x100u);
}

} // namespace
} // namespace zr::sh4

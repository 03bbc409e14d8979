#include "sh4/part_loop.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zr::sh4 {
namespace {

constexpr std::uint32_t kBase = 0x8C010000u;
// A stand-in for the translated code of an image of two parts, the second
// one 0x100 bytes long (one page): every block records where it was entered
// and the stop it was given, then moves on by 0x40 bytes; the block at 0x80
// jumps to 0x8C000000 (outside the image) when r0 is 1 and to an odd address
// when r0 is 2, the one at 0xC0 halts.
std::vector<std::uint32_t> entered;
std::vector<std::uint32_t> stops;

void fakePage(Sh4State& s, Sh4Bus&, unsigned index, std::uint32_t alias, std::uint32_t stop) {
    const std::uint32_t pc = alias + index * 2u;
    entered.push_back(pc);
    stops.push_back(stop);
    const std::uint32_t offset = pc - alias;
    if (offset == 0x80u && s.r[0] == 1) s.pc = 0x8C000000u;
    else if (offset == 0x80u && s.r[0] == 2) s.pc = pc + 1u;
    else if (offset == 0xC0u) s.halted = true, s.pc = pc + 0x40u;
    else s.pc = pc + 0x40u;
}

} // namespace
} // namespace zr::sh4

// The pages that the tests enter: the first and the last of part 0, and the
// only one of part 1.
ZR_SH4_PAGE_LOOP(0, 256u, zr::sh4::fakePage)
ZR_SH4_PAGE_LOOP(63, 256u, zr::sh4::fakePage)
ZR_SH4_PAGE_LOOP(64, 256u, zr::sh4::fakePage)

namespace zr::sh4 {
namespace {

void pageNotEntered(Sh4State& s, Sh4Bus&, std::uint32_t) {
    ADD_FAILURE() << "entered a page no test enters, at " << s.pc;
    s.halted = true;
}

// Part 0's page loops: those of its first and last page, and one that fails
// the test for every other page.
struct PartPages {
    PageLoop loops[kPartBytes / kPageBytes];
};
const PartPages part0Pages = [] {
    PartPages pages;
    for (PageLoop& loop : pages.loops) loop = pageNotEntered;
    pages.loops[0] = zr_sh4_page_loop_0;
    pages.loops[63] = zr_sh4_page_loop_63;
    return pages;
}();

bool partLoop0(Sh4State& s, Sh4Bus& bus, std::uint32_t base, std::uint32_t stopBefore) {
    return runPartPages(part0Pages.loops, 0u, kPartBytes, s, bus, base, stopBefore);
}

} // namespace
} // namespace zr::sh4

ZR_SH4_PART_LOOP(1, zr::sh4::kPartBytes, 0x100u, zr_sh4_page_loop_64)

namespace zr::sh4 {
namespace {

constexpr PartLoop kLoops[] = {partLoop0, zr_sh4_part_loop_1};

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
    for (std::uint32_t stop : stops) EXPECT_EQ(stop, ~0u) << "a stop position that matches no case";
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

TEST_F(PartLoopFixture, PastTheEndOfTheLastPartOrAtAnOddAddressFindsNoCode) {
    EXPECT_FALSE(runBlock(kBase + kPartBytes + 0x100u, kBase - 1u));
    EXPECT_TRUE(runBlock(kBase + kPartBytes + 0x80u, kBase - 1u)) << "ran blocks, then found no code";
    EXPECT_EQ(s.pc, kBase + kPartBytes + 0x100u);
    s.r[0] = 2;
    EXPECT_TRUE(runBlock(kBase, kBase - 1u)) << "ran blocks, then jumped to an odd address";
    EXPECT_EQ(s.pc, kBase + 0x81u);
    EXPECT_FALSE(s.halted);
}

} // namespace
} // namespace zr::sh4

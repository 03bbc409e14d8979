#include "sh4/part_loop.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace zr::sh4 {
namespace {

constexpr std::uint32_t kBase = 0x8C010000u;
// A stand-in for the translated code of part 1 of an image whose last part
// it is: 0x200 bytes from byte 0x4000, two pages of 0x100. Every block
// records where it was entered and the stop it was given and, as generated
// blocks do, ends before the stop when it comes to it, else moves on by 0x40
// bytes. The block at 0x4080 jumps out of the image when r0 is 1 and to an
// odd address when r0 is 2; the one at 0x4140 halts when r0 is 3.
constexpr std::uint32_t kFirst = 0x4000u;
constexpr std::uint32_t kBytes = 0x200u;
std::vector<std::uint32_t> entered;
std::vector<std::uint32_t> stops;

void fakeBlock(Sh4State& s, Sh4Bus&, unsigned index, std::uint32_t alias, std::uint32_t stop) {
    const std::uint32_t offset = index * 2u;
    entered.push_back(offset);
    stops.push_back(stop);
    if (stop - offset < 0x40u) s.pc = alias + stop;
    else if (offset == 0x4080u && s.r[0] == 1) s.pc = 0x8C000000u;
    else if (offset == 0x4080u && s.r[0] == 2) s.pc = alias + offset + 1u;
    else if (offset == 0x4140u && s.r[0] == 3) s.halted = true, s.pc = alias + offset + 0x40u;
    else s.pc = alias + offset + 0x40u;
}

} // namespace
} // namespace zr::sh4

ZR_SH4_PAGE_LOOP(64, 0x4000u, 0x100u, zr::sh4::fakeBlock)
ZR_SH4_PAGE_LOOP(65, 0x4100u, 0x100u, zr::sh4::fakeBlock)
ZR_SH4_PART(1, 0x4000u, 0x200u, 0x100u, zr_sh4_page_loop_64, zr_sh4_page_loop_65)
ZR_SH4_PART_STOPS(1, zr::sh4::fakeBlock)

namespace zr::sh4 {
namespace {

TEST(PartLoop, RunsThePartUntilItsRunEnds) {
    constexpr std::uint32_t kNoStop = kBase - 1u - kBase;  // what the runner passes without a stop
    struct Case {
        const char* what;
        std::uint32_t r0;
        std::uint32_t entry;  // byte offset in the image
        std::uint32_t stop;   // byte offset in the image
        std::uint32_t endPc;
        std::uint32_t blocks;
        bool realStop;  // the blocks were given the stop, not the one that matches nothing
        bool halted;
    };
    const Case cases[] = {
        {"falls off the image's end", 0, 0x4000u, kNoStop, kBase + 0x4200u, 8, false, false},
        {"a stop in another part is never met", 0, 0x4100u, 0x100u, kBase + 0x4200u, 4, false, false},
        {"a stop past the image's end in the part", 0, 0x4100u, 0x4300u, kBase + 0x4200u, 4, false, false},
        {"jumps out of the image", 1, 0x4000u, kNoStop, 0x8C000000u, 3, false, false},
        {"jumps to an odd address", 2, 0x4000u, kNoStop, kBase + 0x4081u, 3, false, false},
        {"a handler halts", 3, 0x4000u, kNoStop, kBase + 0x4180u, 6, false, true},
        {"stops inside the part, across a page", 0, 0x4000u, 0x4150u, kBase + 0x4150u, 6, true, false},
        {"stops where it starts: nothing runs", 0, 0x4040u, 0x4040u, kBase + 0x4040u, 1, true, false},
        {"an odd stop in the part is never met", 0, 0x4100u, 0x4101u, kBase + 0x4200u, 4, false, false},
    };
    for (const Case& c : cases) {
        entered.clear();
        stops.clear();
        Sh4State s;
        Sh4Bus bus;
        s.r[0] = c.r0;
        s.pc = kBase + c.entry;
        dm::image::part_1(s, bus, c.entry / 2u, kBase, c.stop);
        EXPECT_EQ(s.pc, c.endPc) << c.what;
        EXPECT_EQ(entered.size(), c.blocks) << c.what;
        EXPECT_EQ(s.halted, c.halted) << c.what;
        ASSERT_FALSE(stops.empty()) << c.what;
        for (std::uint32_t stop : stops) EXPECT_EQ(stop, c.realStop ? c.stop : ~0u) << c.what;
    }
}

} // namespace
} // namespace zr::sh4

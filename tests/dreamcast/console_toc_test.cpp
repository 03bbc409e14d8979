// The disc's layout in the boot ROM's formats: the TOC of each area, the
// session information and the disc type code.
#include "dreamcast/gdrom/console_toc.hpp"

#include "gdrom_test_disc.hpp"

#include <gtest/gtest.h>

namespace dm::dreamcast {
namespace {

using test::MemoryDisc;

// Each test builds a small track list, runs it through consoleToc, sessionInfo or discTypeCode and
// compares the result with values written out by hand. The default disc has two areas, tracks 1
// and 2 in the low one and track 3 in the high one; lists made in the tests stand for plain CDs.
// The tests share no state.
constexpr std::uint32_t kUnused = 0xFFFFFFFFu;

TEST(ConsoleTocTest, EachAreaListsItsOwnTracks) {
    struct Case {
        const char* name;
        DiscArea area;
        std::vector<std::pair<std::size_t, std::uint32_t>> entries; ///< index, word; all others unused
        std::uint32_t first, last, leadOut;
    };
    const DiscToc toc = MemoryDisc::gdRomToc();
    const Case cases[] = {
        // Control 4 (data) or 0 (audio) in the top nibble, ADR 1 below it.
        {"low", DiscArea::Low, {{0, 0x41000000u | 150}, {1, 0x01000000u | 600}}, 0x41010000u, 0x01020000u,
         0x41000000u | 2100},
        {"high", DiscArea::High, {{2, 0x41000000u | 45150}}, 0x41030000u, 0x41030000u, 0x41000000u | toc.leadOutFad},
    };
    for (const Case& c : cases) {
        const std::optional<ConsoleToc> words = consoleToc(toc, c.area);
        ASSERT_TRUE(words) << c.name;
        // The whole array is compared, so a word written at a wrong index fails too. Track n sits
        // at index n - 1, which puts track 3 at 2 even though it is alone in its area.
        ConsoleToc expected;
        expected.fill(kUnused);
        for (const auto& [index, word] : c.entries) expected[index] = word;
        expected[99] = c.first;
        expected[100] = c.last;
        expected[101] = c.leadOut;
        EXPECT_EQ(*words, expected) << c.name;
    }
}

TEST(ConsoleTocTest, ACdHasOnlyTheLowAreaAndNoDiscHasNone) {
    DiscToc cd;
    cd.tracks = {{1, 150, 1000, false}, {2, 12000, 3000, true}};
    cd.leadOutFad = 15000;
    const std::optional<ConsoleToc> low = consoleToc(cd, DiscArea::Low);
    ASSERT_TRUE(low);
    EXPECT_EQ((*low)[1], 0x41000000u | 12000);
    EXPECT_EQ((*low)[100], 0x41020000u);
    EXPECT_EQ((*low)[101], 0x41000000u | 15000);
    EXPECT_FALSE(consoleToc(cd, DiscArea::High));
    EXPECT_FALSE(consoleToc(DiscToc{}, DiscArea::Low));
}

TEST(ConsoleTocTest, SessionsAreTheAreas) {
    struct Case {
        std::uint32_t session;
        std::array<std::uint8_t, 6> expected;
    };
    const DiscToc toc = MemoryDisc::gdRomToc();
    const std::uint32_t end = toc.leadOutFad;
    // The cast keeps the low eight bits: 45150 is 0xB05E, so shifts of 16, 8 and 0 give 0x00, 0xB0
    // and 0x5E.
    const auto b = [](std::uint32_t fad, int shift) { return static_cast<std::uint8_t>(fad >> shift); };
    // Byte 0 is the status passed in as 1. Byte 2 is the number of areas for session 0, else the
    // session's first track. Session 3 does not exist and leaves all but the status zero.
    const Case cases[] = {
        {0, {1, 0, 2, b(end, 16), b(end, 8), b(end, 0)}},
        {1, {1, 0, 1, 0, 0, 150}},
        {2, {1, 0, 3, b(45150, 16), b(45150, 8), b(45150, 0)}},
        {3, {1, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(sessionInfo(toc, c.session, 1), c.expected) << "session " << c.session;
}

TEST(ConsoleTocTest, DiscTypeCodes) {
    DiscToc cd;
    cd.tracks = {{1, 150, 1000, true}};
    DiscToc audio;
    audio.tracks = {{1, 150, 1000, false}};
    EXPECT_EQ(discTypeCode(MemoryDisc()), 0x80u);
    EXPECT_EQ(discTypeCode(MemoryDisc(cd)), 0x20u);
    EXPECT_EQ(discTypeCode(MemoryDisc(audio)), 0x00u);
    // No disc gives the same code as an audio CD, so 0 alone cannot tell the two apart.
    EXPECT_EQ(discTypeCode(NoDisc()), 0x00u);
}

} // namespace
} // namespace dm::dreamcast

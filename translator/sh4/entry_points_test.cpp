#include "translator/sh4/entry_points.hpp"
#include "translator/sh4/page_rows.hpp"
#include "translator/sh4/translate.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace dm::translator {
namespace {

constexpr std::uint16_t kNop = 0x0009;

std::vector<std::size_t> entriesOf(const EntryPoints& entries, std::size_t size) {
    std::vector<std::size_t> found;
    for (std::size_t p = 0; p < size; ++p) {
        if (entries.contains(p)) found.push_back(p);
    }
    EXPECT_EQ(entries.count(), found.size());
    return found;
}

// Small images of nops with a few words set; which positions enter.
TEST(EntryPoints, TransfersNameTheirDestinationsAndReturns) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, std::uint16_t>> words;
        std::vector<std::size_t> entries;
    };
    const Case cases[] = {
        {"bt back to 2", {{4, 0x89FC}}, {2}},
        {"bf forward to 9", {{4, 0x8B03}}, {9}},
        {"bt/s to 8, and on after the slot", {{4, 0x8D02}}, {6, 8}},
        {"bra to 0 is no return", {{4, 0xAFFA}}, {0}},
        {"bsr to 0 comes back after its slot", {{4, 0xBFFA}}, {0, 6}},
        {"bsrf comes back after its slot", {{4, 0x0103}}, {6}},
        {"jsr comes back after its slot", {{4, 0x410B}}, {6}},
        {"jmp and rts name nothing", {{4, 0x412B}, {8, 0x000B}}, {}},
        {"trapa and sleep go on after themselves", {{4, 0xC301}, {10, 0x001B}}, {5, 11}},
        {"a branch outside the image names nothing", {{1, 0x89F0}, {14, 0xA100}}, {}},
        // mova at 0 addresses byte 8; mov.l @(r0,r1),r1; braf r1 at 2 adds
        // the entries to byte 8: 8 and 12 land on 8 and 10, the odd third
        // ends the table.
        {"a switch table through mova and braf",
         {{0, 0xC701}, {1, 0x011E}, {2, 0x0123}, {4, 0x0008}, {5, 0}, {6, 0x000C}, {7, 0}, {8, 0xFFF7}, {9, 0xFFFF}},
         {8, 10}},
        // the same with entries of 2 bytes (mov.w), relative to byte 8: 8, 4
        {"a table of words",
         {{0, 0xC701}, {1, 0x011D}, {2, 0x0123}, {4, 0x0008}, {5, 0xFFFC}, {6, 0x0001}},
         {2, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint16_t> image(16, kNop);
        for (const auto& [position, word] : c.words) image[position] = word;
        const EntryPoints entries(image);
        EXPECT_EQ(entriesOf(entries, image.size()), c.entries);
        EXPECT_FALSE(entries.loadBase());
    }
}

// Two calls through constant pools to functions that save R14 first, as
// compiled code does; once the load address is known, every aligned word
// that names an address of the image (in any of its 512 MiB views) enters.
std::vector<std::uint16_t> twoCallsImage(std::uint32_t base) {
    std::vector<std::uint16_t> image(40, kNop);
    const auto put32 = [&](std::size_t position, std::uint32_t value) {
        image[position] = static_cast<std::uint16_t>(value);
        image[position + 1] = static_cast<std::uint16_t>(value >> 16);
    };
    image[0] = 0xD101;  // mov.l @(4,PC),r1: byte 8
    image[1] = 0x410B;  // jsr @r1
    put32(4, base + 32);
    image[6] = 0xD201;  // mov.l @(4,PC),r2: byte 20
    image[7] = 0x420B;  // jsr @r2
    put32(10, base + 64);
    image[16] = 0x2FE6;  // mov.l r14,@-r15
    image[32] = 0x2FE6;
    put32(24, (base ^ 0x20000000u) + 56);  // the same address, uncached
    return image;
}

TEST(EntryPoints, DataNamesAddressesOnceTheLoadAddressIsKnown) {
    for (const std::uint32_t base : {0x8C010000u, 0x0C010000u, 0x00000000u}) {
        SCOPED_TRACE(base);
        const std::vector<std::uint16_t> image = twoCallsImage(base);
        const EntryPoints entries(image);
        EXPECT_EQ(entries.loadBase(), base);
        EXPECT_EQ(entriesOf(entries, image.size()), (std::vector<std::size_t>{3, 9, 16, 28, 32}));
    }
}

TEST(EntryPoints, LoadAddressIsNotGuessedFromCallsThatFitNoFunction) {
    std::vector<std::uint16_t> image = twoCallsImage(0x8C010000u);
    image[16] = kNop;
    image[32] = kNop;
    const EntryPoints entries(image);
    EXPECT_FALSE(entries.loadBase());
    // Without it, only the calls' returns enter.
    EXPECT_EQ(entriesOf(entries, image.size()), (std::vector<std::size_t>{3, 9}));
    EXPECT_FALSE(inferLoadBase(image, {}));
}

TEST(EntryPoints, OneOutOfManyCallsIsNotEnough) {
    // Eight called addresses, one on a function start: a coincidence.
    std::vector<std::uint16_t> image(64, kNop);
    image[20] = 0x4F22;  // sts.l pr,@-r15
    std::vector<std::uint32_t> called{0x8C010000u + 40};
    for (std::uint32_t i = 1; i < 8; ++i) called.push_back(0x8C010000u + 40 + 6 * i);
    EXPECT_FALSE(inferLoadBase(image, called));
    called.resize(3);
    image[23] = 0x2FE6;
    image[26] = 0x7FF8;  // add #-8,r15
    EXPECT_EQ(inferLoadBase(image, called), 0x8C010000u);
}

// In the fast frame only entered positions get a case: the page's first
// and the image's entries; the rest open a block reached by falling through.
TEST(EntryPoints, FastFrameWritesCasesOnlyWhereControlEnters) {
    std::vector<std::uint16_t> image(16, kNop);
    image[4] = 0x89FC;  // bt to 2
    image[5] = 0xE105;  // mov #5,r1
    const EntryPoints entries(image);
    const PageRows rows(image, 0, 16, &entries);
    const auto written = [&](std::size_t position) {
        std::ostringstream part;
        writeCase(part, rows, position, Frame::fast);
        return part.str();
    };
    EXPECT_EQ(written(0), "case 0: {\n}\n");
    EXPECT_EQ(written(2), "at_2:\ncase 2: {\n}\n");
    EXPECT_EQ(written(5), "{\n    r[1] = static_cast<std::uint32_t>(5);\n}\n");
    // The specified frame keeps a case at every position.
    std::ostringstream specified;
    writeCase(specified, rows, 5, Frame::specified);
    EXPECT_EQ(specified.str().rfind("case 5: {\n", 0), 0u);
}

} // namespace
} // namespace dm::translator

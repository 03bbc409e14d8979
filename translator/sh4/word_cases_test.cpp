#include "translator/sh4/word_cases.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace dm::translator {
namespace {

struct BodyCase {
    std::uint16_t word;
    unsigned remainder;
    const char* body;
};

// The specified case bodies, with every address counted from o.
const BodyCase kBodies[] = {
    // mov #5,r1: no address at all.
    {0xE105, 0, "    r[1] = static_cast<std::uint32_t>(5);\n"},
    // mov.l @(5,PC),r1 rounds the offset down: o + 24, or o - 2 + 24.
    {0xD105, 0, "    r[1] = bus.read32((alias + o + 0x18u));\n"},
    {0xD105, 2, "    r[1] = bus.read32((alias + o + 0x16u));\n"},
    // mov.w @(5,PC),r1 does not.
    {0x9105, 2, "    r[1] = static_cast<std::uint32_t>(static_cast<std::int16_t>(bus.read16((alias + o + 0xeu))));\n"},
    // bf with a displacement of -2 words: o + 4 - 4, written as a wrap.
    {0x8BFE, 0, "const std::uint32_t target = !t ? (alias + o + 0x0u) : (alias + o + 0x2u);\n"
                "s.pc = target; s.set_t(t); return;\n"},
    // bra backwards: o + 4 - 8 wraps to 0xfffffffc.
    {0xAFFC, 0, "const std::uint32_t target = (alias + o + 0xfffffffcu);\n"
                "runSlot(s, bus, alias, o + 2u, t, slot);\n"
                "s.pc = target; s.set_t(t); return;\n"},
    // jsr @r3: PR is the position after the slot, and the slot runs before the jump.
    {0x430B, 0, "const std::uint32_t target = r[3];\n"
                "s.pr = (alias + o + 0x4u);\n"
                "runSlot(s, bus, alias, o + 2u, t, slot);\n"
                "s.pc = target; s.set_t(t); return;\n"},
    // pref @r1 hands its own address to the hook.
    {0x0183, 0, "    if (s.on_cache) { s.pc = (alias + o + 0x0u); s.set_t(t); s.on_cache(s, r[1], 0x183u); t = s.t(); }\n"},
    // An illegal word throws with its own address.
    {0xFFFF, 2, "s.set_t(t); s.pc = (alias + o + 0x0u); throw std::runtime_error(\"illegal SH-4 instruction\");\n"},
};

TEST(WordCases, BodiesCountEveryAddressFromTheOffset) {
    for (const BodyCase& c : kBodies) {
        EXPECT_EQ(positionFreeBody(c.word, c.remainder), c.body) << std::hex << c.word << " at " << c.remainder;
    }
}

std::string runs(const std::vector<std::uint16_t>& image, unsigned high) {
    std::ostringstream os;
    WordCases(image).writeRuns(os, high);
    return os.str();
}

TEST(WordCases, OnlyTheImagesWordsGetACase) {
    const std::vector<std::uint16_t> image{0xE105, 0xE105, 0xE201, 0x000B, 0x0009};
    const std::string text = runs(image, 0xE);
    EXPECT_NE(text.find("case 0xe105u: {\n"), std::string::npos);
    EXPECT_NE(text.find("case 0xe201u: {\n"), std::string::npos);
    EXPECT_EQ(text.find("case 0xe106u:"), std::string::npos);
    EXPECT_EQ(text.find("case 0xe105u:", text.find("case 0xe105u:") + 1), std::string::npos);
    // Words of other files stay out, and an illegal word falls to the default.
    EXPECT_EQ(text.find("case 0xbu:"), std::string::npos);
    EXPECT_EQ(runs({0xFFFF}, 0xF).find("case 0xffffu:"), std::string::npos);
}

TEST(WordCases, TheLoopKnowsEachWordsKindAndSlot) {
    std::ostringstream os;
    const std::vector<std::uint16_t> image{0x001B, 0x000B, 0x0009};
    WordCases(image).writeLoop(os);
    const std::string text = os.str();
    // sleep in a slot calls its hook instead of trapping.
    EXPECT_NE(text.find("case 0x1bu: {\n    if (s.on_sleep) { s.pc = (alias + o + 0x0u); s.set_t(t); s.on_sleep(s); "
                        "t = s.t(); }\n}\nreturn;\n"),
              std::string::npos);
    // The table: 0x0000 illegal (1); nop goes on and may stand in a slot
    // (0 + 4); rts ends after its slot (3); sleep ends a block (2) and may
    // stand in a slot (2 + 4).
    const std::string head = "const std::uint8_t kinds[65536] = {\n";
    const std::size_t table = text.find(head);
    ASSERT_NE(table, std::string::npos);
    std::vector<unsigned> kinds;
    std::istringstream numbers(text.substr(table + head.size(), 200));
    for (unsigned value; kinds.size() < 0x1C && numbers >> value; numbers.ignore(1)) kinds.push_back(value);
    ASSERT_EQ(kinds.size(), 0x1Cu);
    EXPECT_EQ(kinds[0x00], 1u);
    EXPECT_EQ(kinds[0x09], 4u);
    EXPECT_EQ(kinds[0x0B], 3u);
    EXPECT_EQ(kinds[0x1B], 6u);
    // The invalid slot's line throws with the transfer's own address.
    EXPECT_NE(text.find("throw std::runtime_error(\"invalid SH-4 delay slot\");"), std::string::npos);
}

TEST(WordCases, PartWordsHoldTheNextPartsFirstWord) {
    const std::vector<std::uint16_t> image{0x1, 0x2, 0x3, 0x4};
    std::ostringstream inside, last;
    writePartWords(inside, image, 0, 2);
    writePartWords(last, image, 2, 4);
    EXPECT_EQ(inside.str(), "static const std::uint16_t part_words[] = {\n0x1u,0x2u,0x3u,};\n");
    EXPECT_EQ(last.str(), "static const std::uint16_t part_words[] = {\n0x3u,0x4u,};\n");
}

} // namespace
} // namespace dm::translator

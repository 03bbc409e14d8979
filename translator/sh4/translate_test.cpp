/*
 * Pins the exact C++ text that the translator writes for SH-4 words, by comparing whole strings,
 * so a change of spacing, statement order or number format fails here as surely as a change of
 * meaning. The TranslatePosition tests mostly run translatePosition on a small hand-made image and
 * check its case text, its dynamic row and its counters together. The FastFrame tests go through
 * PageRows, which decodes a range of positions first, and then writeCase, which reads those rows.
 * Positions count 16-bit words while the addresses in the text count bytes, so position 5 appears
 * as offset 10, or 0xa.
 */
#include "translator/sh4/translate.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace dm::translator {
namespace {

/// The case text and dynamic.tsv rows that one position yields.
struct Translated {
    std::string part;
    // Stays empty unless the position transfers to a destination held in a register.
    std::string dynamic;
    // Starts from zero for every translate call, so the tests can expect exact counts of 0 or 1
    // for the one position.
    CoverageCounters counters;
};

Translated translate(const std::vector<std::uint16_t>& image, std::size_t position) {
    std::ostringstream part, dynamic;
    Translated result;
    translatePosition(part, dynamic, image, position, result.counters);
    result.part = part.str();
    result.dynamic = dynamic.str();
    return result;
}

// Builds the line that opens a specified case, before any statement of the word itself. The offset
// is in bytes and is printed twice: decimal in the comparison and hexadecimal in the address, so
// stopTest(10) holds both "10u" and "0xau". std::hex sticks to the stream, which is why the
// decimal one must come first.
std::string stopTest(unsigned offset) {
    std::ostringstream os;
    os << "if (stop == " << offset << "u) { s.pc = (alias + 0x" << std::hex << offset << "u); s.set_t(t); return; }\n";
    return os.str();
}

// Image with word w at position, padded with nops around it.
std::vector<std::uint16_t> imageWith(std::size_t position, std::vector<std::uint16_t> words) {
    // The nops fill only the positions before the words; the image ends with the last word given.
    // A delayed transfer passed alone therefore has no slot at all, and a test that needs nops
    // behind its words must add them itself.
    std::vector<std::uint16_t> image(position, 0x0009);
    image.insert(image.end(), words.begin(), words.end());
    return image;
}

TEST(TranslatePosition, IllegalWord) {
    const Translated t = translate(imageWith(5, {0xFFFF}), 5);
    // The throw comes after the stop test, so a run told to stop at this position returns before
    // the illegal word can fail.
    EXPECT_EQ(t.part, "case 5: {\n" + stopTest(10) +
                          "s.set_t(t); s.pc = (alias + 0xau); throw std::runtime_error(\"illegal SH-4 instruction\");\n}\n");
    EXPECT_EQ(t.counters.illegal_encodings, 1u);
    EXPECT_EQ(t.counters.translated_positions, 0u);
    EXPECT_EQ(t.dynamic, "");
}

TEST(TranslatePosition, NopHoldsOnlyTheStopTest) {
    const Translated t = translate({0x0009}, 0);
    EXPECT_EQ(t.part, "case 0: {\n" + stopTest(0) + "}\n");
    // A nop writes no statement of its own but still counts as translated.
    EXPECT_EQ(t.counters.translated_positions, 1u);
}

TEST(TranslatePosition, CaseLabelIsThePositionWithinThePage) {
    // 300 % 128 is 44 for the label, while the stop test keeps the offset from the image's start,
    // 300 * 2 = 600.
    const Translated t = translate(imageWith(300, {0xE105}), 300);
    EXPECT_EQ(t.part, "case 44: {\n" + stopTest(600) + "    r[1] = static_cast<std::uint32_t>(5);\n}\n");
}

TEST(TranslatePosition, InvalidDelaySlots) {
    struct Case {
        const char* name;
        std::vector<std::uint16_t> image;
    };
    // Every first word is a delayed transfer at position 0, and what follows it cannot be its
    // slot. Besides words that no row accepts, the refused ones are transfers, traps, loads of SR
    // and words that use the PC as an operand.
    const Case cases[] = {
        {"rts in the slot of rts", {0x000B, 0x000B}},
        {"delayed branch in the last word", {0xAFFF}},
        {"illegal word in the slot", {0x402B, 0xFFFF}},
        {"ldc r15,SR in the slot", {0x000B, 0x4F0E}},
        {"ldc.l @r15+,SR in the slot", {0x002B, 0x4F07}},
        {"bt in the slot", {0x8D02, 0x8900}},
        {"trapa in the slot", {0xA000, 0xC320}},
        {"mova in the slot", {0xB000, 0xC701}},
        {"PC-relative load in the slot", {0x0123, 0xD101}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Translated t = translate(c.image, 0);
        // The error carries the address of the transfer, not of the slot, and replaces the whole
        // sequence: no target is read and no PR is written before the throw.
        EXPECT_EQ(t.part, "case 0: {\n" + stopTest(0) +
                              "s.set_t(t); s.pc = (alias + 0x0u); throw std::runtime_error(\"invalid SH-4 delay slot\");\n}\n");
        EXPECT_EQ(t.counters.invalid_delay_slots, 1u);
        EXPECT_EQ(t.counters.translated_positions, 0u);
        // Holds for rts, jmp, rte and braf too: a register destination is not recorded when the
        // slot is invalid.
        EXPECT_EQ(t.counters.dynamic_transfer_positions, 0u);
        EXPECT_EQ(t.dynamic, "");
    }
}

// The rts at position 0 would be refused because its slot is another rts. Position 1 can still be
// entered on its own, and there the slot is the nop at position 2, so it gets a normal body.
TEST(TranslatePosition, SecondRtsIsJudgedByItsOwnSlot) {
    const Translated t = translate({0x000B, 0x000B, 0x0009}, 1);
    EXPECT_EQ(t.part, "case 1: {\n" + stopTest(2) + "const std::uint32_t target = s.pr;\ns.pc = target; s.set_t(t); return;\n}\n");
    EXPECT_EQ(t.dynamic, "0x2u\trts\n");
}

TEST(TranslatePosition, TransferSequences) {
    struct Case {
        std::vector<std::uint16_t> image;
        std::size_t position;
        const char* body;     // after the stop test
        // The complete row, byte offset, tab, mnemonic and newline, or an empty string when the
        // destinations are constants.
        const char* dynamic;
    };
    // The order in each body matters: the target is read first, then PR or SR is written, then the
    // slot runs, then the text leaves. A slot that changes the target's register or T so cannot
    // redirect the transfer. A constant target is offset + 4 + 2 * displacement, wrapped to 32
    // bits: 0x89FC has displacement -4, giving 4 - 8 = 0xfffffffc. Without a slot the path not
    // taken goes to offset + 2, with one to offset + 4. The bf followed by rts is valid because bf
    // has no slot.
    const Case cases[] = {
        // bra to its own slot (displacement -1): the destination is read first
        {imageWith(8, {0xAFFF, 0x6123}), 8, "const std::uint32_t target = (alias + 0x12u);\n    r[1] = r[2];\ns.pc = target; s.set_t(t); return;\n", ""},
        {{0x89FC}, 0, "const std::uint32_t target = t ? (alias + 0xfffffffcu) : (alias + 0x2u);\ns.pc = target; s.set_t(t); return;\n", ""},
        {{0x8B02, 0x000B}, 0, "const std::uint32_t target = !t ? (alias + 0x8u) : (alias + 0x2u);\ns.pc = target; s.set_t(t); return;\n", ""},
        {{0x8D02, 0x0009}, 0, "const std::uint32_t target = t ? (alias + 0x8u) : (alias + 0x4u);\ns.pc = target; s.set_t(t); return;\n", ""},
        // bf/s: the condition is taken before the slot runs
        {{0x8FFE, 0x7101}, 0, "const std::uint32_t target = !t ? (alias + 0x0u) : (alias + 0x4u);\n    r[1] += static_cast<std::uint32_t>(1);\ns.pc = target; s.set_t(t); return;\n", ""},
        {{0xB800, 0x0009}, 0, "const std::uint32_t target = (alias + 0xfffff004u);\ns.pr = (alias + 0x4u);\ns.pc = target; s.set_t(t); return;\n", ""},
        {{0xA7FF, 0x0009}, 0, "const std::uint32_t target = (alias + 0x1002u);\ns.pc = target; s.set_t(t); return;\n", ""},
        {imageWith(0x80, {0x410B, 0x0009}), 0x80, "const std::uint32_t target = r[1];\ns.pr = (alias + 0x104u);\ns.pc = target; s.set_t(t); return;\n", "0x100u\tjsr\n"},
        {imageWith(0x10, {0x000B, 0x6013}), 0x10, "const std::uint32_t target = s.pr;\n    r[0] = r[1];\ns.pc = target; s.set_t(t); return;\n", "0x20u\trts\n"},
        {{0x002B, 0x0009}, 0, "const std::uint32_t target = s.spc;\ns.set_sr(s.ssr); t = s.t();\ns.pc = target; s.set_t(t); return;\n", "0x0u\trte\n"},
        {{0x0223, 0x0009}, 0, "const std::uint32_t target = (alias + 0x4u) + r[2];\ns.pc = target; s.set_t(t); return;\n", "0x0u\tbraf\n"},
        {{0x0203, 0x0009}, 0, "const std::uint32_t target = (alias + 0x4u) + r[2];\ns.pr = (alias + 0x4u);\ns.pc = target; s.set_t(t); return;\n", "0x0u\tbsrf\n"},
        {{0x432B, 0x0009}, 0, "const std::uint32_t target = r[3];\ns.pc = target; s.set_t(t); return;\n", "0x0u\tjmp\n"},
        // sleep and ldc r15,GBR are allowed in a slot
        {{0x000B, 0x001B}, 0,
         "const std::uint32_t target = s.pr;\n    if (s.on_sleep) { s.pc = (alias + 0x2u); s.set_t(t); s.on_sleep(s); t = s.t(); }\ns.pc = target; s.set_t(t); return;\n",
         "0x0u\trts\n"},
        {{0x000B, 0x4F1E}, 0, "const std::uint32_t target = s.pr;\n    s.gbr = r[15];\ns.pc = target; s.set_t(t); return;\n", "0x0u\trts\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + hexLiteral(c.image[c.position]));
        const Translated t = translate(c.image, c.position);
        const unsigned offset = static_cast<unsigned>(c.position * 2);
        // The jsr at position 0x80 is the first of the second page, so its label is 0 although its
        // offset is 0x100.
        EXPECT_EQ(t.part, "case " + std::to_string(c.position % 128) + ": {\n" + stopTest(offset) + c.body + "}\n");
        EXPECT_EQ(t.dynamic, c.dynamic);
        EXPECT_EQ(t.counters.translated_positions, 1u);
        // The counter and the row go together: one is counted exactly when a row is expected.
        EXPECT_EQ(t.counters.dynamic_transfer_positions, std::string(c.dynamic).empty() ? 0u : 1u);
    }
}

// The fast frame: a page of 16 positions with `words` from position 4 in
// nops, decoded once, its cases written without stop tests; a branch by a
// constant displacement to a position of the page is a goto to its label.
TEST(FastFrame, BranchesWithinThePageGoToLabels) {
    struct Case {
        std::vector<std::uint16_t> words;  // at positions 4, 5, ...
        std::size_t position;              // translated
        std::string text;                  // the case's body
        std::vector<std::size_t> labels;   // positions of the page with a label
    };
    // A target is position + 2 + displacement, and becomes a goto only inside positions 0 to 15.
    // Backward jumps first take one from s.budget and, when it runs out, return with s.pc already
    // at the target, so no jump is lost. Forward jumps such as the one to at_8 take nothing. The
    // delayed conditional branches save their condition in taken before the slot, which may change
    // T.
    const Case cases[] = {
        // bt to position 2 (4 + 2 - 4), inside: goto; not taken falls through
        {{0x89FC}, 4, "if (t) {\nif (--s.budget <= 0) { s.pc = (alias + 0x4u); s.set_t(t); return;\n}\ngoto at_2;\n}\n",
         {2}},
        // bt/s to 8 and on after the slot to 6: both inside
        {{0x8D02, 0x7101}, 4,
         "const bool taken = t;\n    r[1] += static_cast<std::uint32_t>(1);\nif (taken) {\ngoto at_8;\n}\ngoto at_6;\n",
         {6, 8}},
        // bra back to 0 in the page; bsr to 0 sets PR first; a jump back takes
        // one from the budget
        {{0xAFFA, 0x0009}, 4, "if (--s.budget <= 0) { s.pc = (alias + 0x0u); s.set_t(t); return;\n}\ngoto at_0;\n", {0}},
        {{0xBFFA, 0x0009}, 4,
         "s.pr = (alias + 0xcu);\nif (--s.budget <= 0) { s.pc = (alias + 0x0u); s.set_t(t); return;\n}\ngoto at_0;\n", {0}},
        // bf/s to 16, past the page's end (positions 0 to 15): leaves; 6 inside
        {{0x8F0A, 0x0009}, 4,
         "const bool taken = !t;\nif (taken) {\ns.pc = (alias + 0x20u); s.set_t(t); return;\n}\ngoto at_6;\n", {6}},
        // bt before the image's start leaves with the wrapped address
        {{0x89F0}, 4, "if (t) {\ns.pc = (alias + 0xffffffecu); s.set_t(t); return;\n}\n", {}},
        // a page that calls a hook (pref) checks s.halted before each goto
        {{0x0183, 0xAFF9, 0x0009}, 5,
         "if (s.halted || --s.budget <= 0) { s.pc = (alias + 0x0u); s.set_t(t); return;\n}\ngoto at_0;\n", {0}},
        // register-indirect transfers leave as in the specified text
        {{0x000B, 0x6013}, 4, "const std::uint32_t target = s.pr;\n    r[0] = r[1];\ns.pc = target; s.set_t(t); return;\n", {}},
        // an invalid slot throws and makes no label
        {{0xAFFA, 0x402B}, 4,
         "s.set_t(t); s.pc = (alias + 0x8u); throw std::runtime_error(\"invalid SH-4 delay slot\");\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + hexLiteral(c.words[0]));
        std::vector<std::uint16_t> image = imageWith(4, c.words);
        // Fills the rest of the page with nops, so position 16 lies outside both the page and the
        // image.
        image.resize(16, 0x0009);
        const PageRows rows(image, 0, 16);
        std::vector<std::size_t> labels;
        // Collects the labels in ascending order, so the expected lists must be sorted: {6, 8} for
        // the bt/s, though its taken target is 8.
        for (std::size_t p = 0; p < 16; ++p) {
            if (rows.labelled(p)) labels.push_back(p);
        }
        EXPECT_EQ(labels, c.labels);
        std::ostringstream part;
        writeCase(part, rows, c.position, Frame::fast);
        EXPECT_EQ(part.str(), "case " + std::to_string(c.position) + ": {\n" + c.text + "}\n");
        if (labels.empty()) continue;
        // A labelled position's case starts with its label.
        std::ostringstream labelled;
        writeCase(labelled, rows, c.labels[0], Frame::fast);
        // rfind with start 0 can match only at the beginning, which makes this a prefix test. The
        // label stands before the case, so a goto and the switch enter the same body.
        EXPECT_EQ(labelled.str().rfind("at_" + std::to_string(c.labels[0]) + ":\ncase ", 0), 0u);
    }
}

// The rows begin at 256, and 300 - 256 gives the label 44. No stop test precedes the statement in
// this frame.
TEST(FastFrame, CaseLabelIsThePositionWithinItsPageOf256) {
    const std::vector<std::uint16_t> image = imageWith(300, {0xE105});
    const PageRows rows(image, 256, 301);
    std::ostringstream part;
    writeCase(part, rows, 300, Frame::fast);
    EXPECT_EQ(part.str(), "case 44: {\n    r[1] = static_cast<std::uint32_t>(5);\n}\n");
}

TEST(PageRows, DirectTargetsAndKinds) {
    using Targets = std::vector<std::size_t>;
    struct Case {
        std::vector<std::uint16_t> words;  // from position 4
        PositionKind kind;                 // of position 4
        // The taken target comes first and the position after the slot second, as in {8, 6} for
        // bt/s. A bt without a slot lists only its taken target, because the other path falls
        // through.
        Targets targets;
    };
    const Case cases[] = {
        {{0x89FC}, PositionKind::transfer, {2}},
        {{0x8D02, 0x0009}, PositionKind::transfer, {8, 6}},
        {{0xA002, 0x0009}, PositionKind::transfer, {8}},
        {{0x402B, 0x0009}, PositionKind::transfer, {}},  // jmp: register
        {{0xA002, 0x8B00}, PositionKind::badSlot, {}},   // invalid slot
        {{0xA002}, PositionKind::badSlot, {}},           // slot outside the image
        {{0x6123}, PositionKind::instruction, {}},
        {{0xC320}, PositionKind::trap, {}},
        {{0xFFFF}, PositionKind::illegal, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("word " + hexLiteral(c.words[0]));
        const std::vector<std::uint16_t> image = imageWith(4, c.words);
        // The page ends at position 5, so a slot at 5 comes from the row past the page.
        const PageRows rows(image, 0, 5);
        EXPECT_EQ(rows.row(4).kind, c.kind);
        const auto targets = rows.row(4).directTargets();
        // Copied into a vector so that the two lists compare element by element.
        EXPECT_EQ(Targets(targets.begin(), targets.end()), c.targets);
        // hasSlot only tells whether a word follows in the image, not whether it may stand in a
        // slot: it is true for 0xA002 followed by 0x8B00, whose kind is badSlot.
        EXPECT_EQ(rows.hasSlot(4), image.size() > 5);
    }
}

TEST(TranslatePosition, Traps) {
    // T and s.pc are stored before the handler is called, so it sees the state at the trap. The
    // handler must move s.pc: if it still holds the trap's own address, the text throws instead of
    // running the trapa again.
    const Translated trapa = translate(imageWith(0x20, {0xC320}), 0x20);
    EXPECT_EQ(trapa.part, "case 32: {\n" + stopTest(0x40) +
                              "s.set_t(t); s.pc = (alias + 0x40u);\n"
                              "if (!s.on_trapa) throw std::runtime_error(\"missing SH-4 on_trapa handler\");\n"
                              "s.on_trapa(s, 0x20u);\n"
                              "if (s.pc == (alias + 0x40u)) throw std::runtime_error(\"trap handler supplied no destination\");\n"
                              "return;\n}\n");
    EXPECT_EQ(trapa.counters.translated_positions, 1u);
    // Unlike trapa, sleep may leave s.pc alone; the text then steps over the word by 2 bytes. A
    // missing handler throws here, while a sleep in a delay slot just skips its hook.
    const Translated sleep = translate({0x0009, 0x001B}, 1);
    EXPECT_EQ(sleep.part, "case 1: {\n" + stopTest(2) +
                              "s.set_t(t); s.pc = (alias + 0x2u);\n"
                              "if (!s.on_sleep) throw std::runtime_error(\"missing SH-4 on_sleep handler\");\n"
                              "s.on_sleep(s);\n"
                              "if (s.pc == (alias + 0x2u)) s.pc += 2;\n"
                              "return;\n}\n");
    // The immediate is passed zero-extended: 0xFF arrives as 0xffu, not as a negative number.
    EXPECT_EQ(translate({0xC3FF}, 0).part.find("s.on_trapa(s, 0xffu);\n") != std::string::npos, true);
}

TEST(TranslatePosition, ThrowLine) {
    std::ostringstream os;
    // The argument is a byte offset that goes into the text as it is, not a position to be
    // doubled. T and s.pc are stored before the throw, so whoever catches the error finds them up
    // to date.
    emitThrowLine(os, 0x1a2b, "some message");
    EXPECT_EQ(os.str(), "s.set_t(t); s.pc = (alias + 0x1a2bu); throw std::runtime_error(\"some message\");\n");
}

// A load of GBR may stand in a slot and the same load of SR may not, though 0x4F1E and 0x4F0E
// differ only in the control register they name.
TEST(TranslatePosition, DelaySlotRule) {
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0x0009), 0x0009));
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0x001B), 0x001B));   // sleep
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0x4F1E), 0x4F1E));   // ldc r15,GBR
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0x4F17), 0x4F17));   // ldc.l @r15+,GBR
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0x0183), 0x0183));   // pref
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0xF12C), 0xF12C));   // fmov
    // mov.l @r4,r1 addresses through a register, so it is allowed, unlike the PC-relative mov.l
    // refused in InvalidDelaySlots.
    EXPECT_TRUE(allowedInDelaySlot(findOpcode(0x6142), 0x6142));
    // A null entry stands for a word that no row accepts, and is refused rather than dereferenced.
    EXPECT_FALSE(allowedInDelaySlot(nullptr, 0xFFFF));
    EXPECT_FALSE(allowedInDelaySlot(findOpcode(0x402B), 0x402B));  // jmp
    EXPECT_FALSE(allowedInDelaySlot(findOpcode(0x8B00), 0x8B00));  // bf
    // ldc r15,SR, and below it the form that pops SR from @r15+; both are refused.
    EXPECT_FALSE(allowedInDelaySlot(findOpcode(0x4F0E), 0x4F0E));
    EXPECT_FALSE(allowedInDelaySlot(findOpcode(0x4F07), 0x4F07));
}

} // namespace
} // namespace dm::translator

/*
 * Runs writeOutput on small images in a temporary folder and checks the text it leaves there,
 * partly against golden files and partly against strings spelled out in the tests. Images are
 * given as raw 16-bit words; the fixture supplies the folder and reads results back. The boundary
 * tests use runs of nop (0x0009), which adds no statements, so what remains is the frame of pages,
 * cases and parts. The last two tests make the output fail and check that no coverage file is left
 * to mark the folder as complete.
 */
#include "translator/sh4/output_writer.hpp"

#include "tests/support/temp_folder.hpp"
#include "translator/sh4/text_forms.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace dm::translator {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps line ends as written, so comparisons are byte for byte. A file that can't be
// opened throws, which fails the test instead of comparing against empty text.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + pathText(path));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The search resumes one character after each hit, so overlapping occurrences would count too.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class OutputWriterTest : public ::testing::Test {
protected:
    std::string file(const char* name) const { return readFile(folder_ / name); }
    // Empties the folder for another run.
    void clearFolder() {
        // remove_all deletes the folder itself along with its contents, so it has to be created
        // again before the next run.
        fs::remove_all(folder_);
        fs::create_directory(folder_);
    }

    // Must stay declared before folder_, whose initializer calls temp_.path(); members are
    // initialized in declaration order.
    dm::testing::TempFolder temp_;
    const fs::path folder_ = temp_.path();
};

// The opening that the tests expect at the head of a part file in both forms. It leaves namespace
// dm::image open, which is why the expected texts end in one more closing brace than their
// functions need.
constexpr const char* kHeader =
    "#include \"sh4/image.hpp\"\n#include \"sh4/mac.hpp\"\n#include \"sh4/fpu_ops.hpp\"\n#include <stdexcept>\n"
    "namespace dm::image {\nusing namespace zr::sh4;\n";

TEST_F(OutputWriterTest, ThreeWordImageMatchesTheGoldenFiles) {
    // An immediate load of 5 into r1, then rts with a nop in its delay slot.
    const std::vector<std::uint16_t> image = {0xE105, 0x000B, 0x0009};
    writeOutput(image, folder_);
    const fs::path golden = fs::path(DM_TRANSLATOR_GOLDEN_DIR) / "three_words";
    for (const char* name : {"part_0.cpp", "dispatch.cpp", "dynamic.tsv", "coverage.txt"}) {
        EXPECT_EQ(file(name), readFile(golden / name)) << name;
    }
    // Neither the pending coverage file nor a second part may remain after a complete run of an
    // image this small.
    EXPECT_FALSE(fs::exists(folder_ / "coverage.pending"));
    EXPECT_FALSE(fs::exists(folder_ / "part_1.cpp"));
}

TEST_F(OutputWriterTest, OneWordImage) {
    writeOutput(std::vector<std::uint16_t>{0x0009}, folder_);
    const std::string part = file("part_0.cpp");
    // The whole file is compared, so any change of the specified frame shows up here. With one
    // word, the code after the switch stores alias + 0x2, the address just past the image.
    EXPECT_EQ(part, std::string(kHeader) +
                        "static void page_0(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop) {\n"
                        "auto& r = s.r; bool t = s.t();\nswitch (index % 128) {\n"
                        "case 0: {\nif (stop == 0u) { s.pc = (alias + 0x0u); s.set_t(t); return; }\n}\n"
                        "}\ns.pc = alias + 0x2u; s.set_t(t);\n}\n"
                        "void part_0(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop) {\n"
                        "switch(index / 128) {\ncase 0: return page_0(s,bus,index,alias,stop);\n}\n}\n}\n");
    const std::string dispatch = file("dispatch.cpp");
    // The limit is in bytes: one word gives 0x2. Odd offsets are refused as well, since
    // instructions start at even addresses.
    EXPECT_NE(dispatch.find("if ((offset & 1u) || offset >= 0x2u) return false;\n"), std::string::npos);
    // The text with the colon occurs in a dispatch case but not in a function declaration, so this
    // counts the cases.
    EXPECT_EQ(count(dispatch, ": part_"), 1u);
    EXPECT_EQ(file("coverage.txt"),
              "image_words=1\ntranslated_positions=1\nillegal_encodings=0\ninvalid_delay_slots=0\ndynamic_transfer_positions=0\n");
    EXPECT_EQ(file("dynamic.tsv"), "image_byte_offset\toperation\n");
}

TEST_F(OutputWriterTest, PartAndPageBoundaries) {
    struct Case {
        std::size_t words;
        std::size_t parts;
    };
    // The sizes are a full part (8192 positions), one position more, and 200 more. The checks
    // after the loop read the files of the last size, so that one must stay last.
    for (const Case c : {Case{8192, 1}, Case{8193, 2}, Case{8192 + 200, 2}}) {
        SCOPED_TRACE(c.words);
        clearFolder();
        writeOutput(std::vector<std::uint16_t>(c.words, 0x0009), folder_);
        const std::string dispatch = file("dispatch.cpp");
        EXPECT_EQ(count(dispatch, "(s,bus,offset / 2,base,stopBefore-base); return true;\n"), c.parts);
        EXPECT_NE(dispatch.find("offset >= " + hexLiteral(static_cast<std::uint32_t>(c.words * 2)) + ") return false;"),
                  std::string::npos);
        EXPECT_EQ(fs::exists(folder_ / "part_1.cpp"), c.parts == 2);
        EXPECT_FALSE(fs::exists(folder_ / "part_2.cpp"));
        const std::string part0 = file("part_0.cpp");
        // 8192 positions in pages of 128 make 64 pages; the first part is full for all three
        // sizes.
        EXPECT_EQ(count(part0, "static void page_"), 64u);
        // The last page ends at position 8192, byte offset 0x4000, and the part function follows
        // it directly.
        EXPECT_NE(part0.find("s.pc = alias + 0x4000u; s.set_t(t);\n}\nvoid part_0("), std::string::npos);
        EXPECT_EQ(count(part0, "case 127: {\n"), 64u);
        // The second page's first position is label 0 with the global offset 256.
        EXPECT_NE(part0.find("case 0: {\nif (stop == 256u) { s.pc = (alias + 0x100u);"), std::string::npos);
        // Position 200 is case 72 of page 1.
        EXPECT_NE(part0.find("case 72: {\nif (stop == 400u) { s.pc = (alias + 0x190u);"), std::string::npos);
        // The fast form: pages of 256 positions, no stop tests, no part
        // function; nothing enters straight nops but at a page's start.
        const std::string fast0 = readFile(folder_ / "fast" / "part_0.cpp");
        // 8192 positions in pages of 256 make 32 pages.
        EXPECT_EQ(count(fast0, "static void page_"), 32u);
        // One case per page: the page's first position has to be enterable, and the other nops are
        // plain blocks reached by falling through.
        EXPECT_EQ(count(fast0, "case "), 32u);
        EXPECT_EQ(count(fast0, "switch (index % 256) {\ndefault: return runFromNonEntry(s, bus, index, alias);\ncase 0: {\n}\n{\n}\n"), 32u);
        // The word must not occur at all, so the stop parameter is gone from the signatures as
        // well as the tests.
        EXPECT_EQ(count(fast0, "stop"), 0u);
        EXPECT_EQ(fs::exists(folder_ / "fast" / "part_1.cpp"), c.parts == 2);
    }
    // The last run: 8392 words, the second part holds pages 64 and 65.
    const std::string part1 = file("part_1.cpp");
    // rfind with position 0 tests for a prefix. Page numbers run on across parts: 8192 / 128 = 64.
    EXPECT_EQ(part1.rfind(std::string(kHeader) + "static void page_64(", 0), 0u);
    EXPECT_NE(part1.find("case 64: return page_64(s,bus,index,alias,stop);\ncase 65: return page_65(s,bus,index,alias,stop);\n}\n}\n}\n"),
              std::string::npos);
    // The last position is 8391: 8391 - 65 * 128 = 71 is its case, and 8391 * 2 = 16782 its byte
    // offset. The end address is 8392 * 2 = 0x4190.
    EXPECT_NE(part1.find("case 71: {\nif (stop == 16782u)"), std::string::npos);
    EXPECT_NE(part1.find("s.pc = alias + 0x4190u; s.set_t(t);"), std::string::npos);
    EXPECT_NE(file("dispatch.cpp").find("case 1: part_1(s,bus,offset / 2,base,stopBefore-base); return true;\n"),
              std::string::npos);
}

TEST_F(OutputWriterTest, SecondPartOfOneWord) {
    writeOutput(std::vector<std::uint16_t>(8193, 0x0009), folder_);
    const std::string part1 = file("part_1.cpp");
    // The case label restarts at 0 in the new page, while the stop test and addresses keep
    // counting from the start of the image: 8192 * 2 = 16384 = 0x4000.
    EXPECT_EQ(part1, std::string(kHeader) +
                         "static void page_64(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop) {\n"
                         "auto& r = s.r; bool t = s.t();\nswitch (index % 128) {\n"
                         "case 0: {\nif (stop == 16384u) { s.pc = (alias + 0x4000u); s.set_t(t); return; }\n}\n"
                         "}\ns.pc = alias + 0x4002u; s.set_t(t);\n}\n"
                         "void part_1(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop) {\n"
                         "switch(index / 128) {\ncase 64: return page_64(s,bus,index,alias,stop);\n}\n}\n}\n");
    // The fast page is number 32 because 8192 / 256 = 32. The word table holds just this part's
    // own word.
    EXPECT_EQ(readFile(folder_ / "fast" / "part_1.cpp"),
              std::string(kHeader) +
                  "static void page_32(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias) {\n"
                  "auto& r = s.r; bool t = s.t();\nswitch (index % 256) {\n"
                  "default: return runFromNonEntry(s, bus, index, alias);\ncase 0: {\n}\n}\n"
                  "s.pc = alias + 0x4002u; s.set_t(t);\n}\n"
                  "static const std::uint16_t part_words[] = {\n0x9u,};\n}\n");
    const std::string dispatch = file("dispatch.cpp");
    // The part declarations must stand together before runBlock, in part order.
    EXPECT_NE(dispatch.find("void part_0(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop);\n"
                            "void part_1(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias, std::uint32_t stop);\n"
                            "bool runBlock("),
              std::string::npos);
}

TEST_F(OutputWriterTest, FastFormOfTheThreeWordImage) {
    writeOutput(std::vector<std::uint16_t>{0xE105, 0x000B, 0x0009}, folder_);
    // The nop at position 2 appears twice in effect: as the slot of rts, where it adds no text,
    // and as an empty block of its own. Position 0 alone has a case; other indexes go to
    // runFromNonEntry.
    EXPECT_EQ(readFile(folder_ / "fast" / "part_0.cpp"),
              std::string(kHeader) +
                  "static void page_0(Sh4State& s, Sh4Bus& bus, unsigned index, std::uint32_t alias) {\n"
                  "auto& r = s.r; bool t = s.t();\nswitch (index % 256) {\n"
                  "default: return runFromNonEntry(s, bus, index, alias);\n"
                  "case 0: {\n    r[1] = static_cast<std::uint32_t>(5);\n}\n"
                  "{\nconst std::uint32_t target = s.pr;\ns.pc = target; s.set_t(t); return;\n}\n"
                  "{\n}\n}\ns.pc = alias + 0x6u; s.set_t(t);\n}\n"
                  "static const std::uint16_t part_words[] = {\n0xe105u,0xbu,0x9u,};\n}\n");
    const std::string form = readFile(folder_ / "fast" / "form.txt");
    EXPECT_EQ(form.rfind("form=" + std::to_string(kFastForm) + "\ntranslator=", 0), 0u) << form;
    // 11 is the length of "translator=". Comparing the whole remainder also proves that nothing
    // follows the identity.
    EXPECT_EQ(form.substr(form.find("translator=") + 11), std::string(kTranslatorIdentity) + "\n");
    EXPECT_EQ(kTranslatorIdentity.size(), 64u);
    // Both forms are written before the completion marker.
    EXPECT_LE(fs::last_write_time(folder_ / "fast" / "form.txt"), fs::last_write_time(folder_ / "coverage.txt"));
}

TEST_F(OutputWriterTest, CountsEveryOutcome) {
    // illegal; rts with a nop slot; jmp with rts in its slot; rts with bt in its
    // slot; bt; trapa; rte in the last word
    const std::vector<std::uint16_t> image = {0xFFFF, 0x000B, 0x0009, 0x412B, 0x000B, 0x8900, 0xC301, 0x002B};
    writeOutput(image, folder_);
    // Positions 1, 2, 5 and 6 are translated, 0 is illegal, and 3, 4 and 7 have bad slots, the
    // last because no word follows rte. The three outcomes add up to 4 + 1 + 3 = 8 words.
    EXPECT_EQ(file("coverage.txt"),
              "image_words=8\ntranslated_positions=4\nillegal_encodings=1\ninvalid_delay_slots=3\ndynamic_transfer_positions=1\n");
    // The jmp, the second rts and the rte get no row, since a transfer with a bad slot isn't
    // counted as dynamic.
    EXPECT_EQ(file("dynamic.tsv"), "image_byte_offset\toperation\n0x2u\trts\n");
}

TEST_F(OutputWriterTest, FailedCreateLeavesNoCoverage) {
    // A directory under the part's name makes opening that file for writing fail.
    fs::create_directory(folder_ / "part_0.cpp");
    EXPECT_THROW(writeOutput(std::vector<std::uint16_t>{0x0009}, folder_), std::exception);
    EXPECT_FALSE(fs::exists(folder_ / "coverage.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "coverage.pending"));
}

TEST_F(OutputWriterTest, WriteFailureInsideAPositionCarriesItsOffset) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full";
    // Opening /dev/full succeeds and writing to it fails for lack of space, so the error comes
    // from the stream's writes and not from its creation.
    fs::create_symlink("/dev/full", folder_ / "part_0.cpp");
    // A part of 8192 addc words exceeds the stream buffer, so a write fails
    // while some position is being written.
    try {
        writeOutput(std::vector<std::uint16_t>(8192, 0x312E), folder_);
        // Reached if writeOutput returns normally. It records a failure without throwing, so the
        // checks below still run.
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        const std::string message = error.what();
        // The message must open with the failing position's offset as hexLiteral spells it, then a
        // colon: position 1 would give "0x2u: ".
        EXPECT_EQ(message.rfind("0x", 0), 0u) << message;
        EXPECT_NE(message.find("u: "), std::string::npos) << message;
    }
    EXPECT_FALSE(fs::exists(folder_ / "coverage.txt"));
    EXPECT_FALSE(fs::exists(folder_ / "coverage.pending"));
}

} // namespace
} // namespace dm::translator

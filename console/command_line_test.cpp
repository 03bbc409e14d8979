/*
 * Tests the command-line parser through tables of refused and accepted argument lists, then the
 * step titles and the way a refusal leaves the console builder. The usage texts are repeated here,
 * so a change of wording in the parser fails these tests until both copies agree.
 */
#include "console/command_line.hpp"
#include "console/console_builder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace dm::console {
namespace {

using builder::SavesLocation;

// Uses the same string as text and as path, as the parser matches options by the one and stores
// values from the other.
std::vector<Argument> args(std::initializer_list<const char*> texts) {
    std::vector<Argument> result;
    for (const char* text : texts) result.push_back({text, text});
    return result;
}

const std::string longUsage =
    "usage: dm-builder --disc DISC.(gdi|chd) --out FOLDER [--saves-portatil | --saves-documentos]\n"
    "                  [--compilador-portatil] [--progresso-launcher] [--kit DIR] [--recomp EXE] [--chdman EXE]\n";
const std::string shortUsage = "usage: dm-builder --disc DISC.(gdi|chd) --out FOLDER\n";

TEST(ConsoleCommandLine, RefusedCommandLines) {
    // The expected text shows which check refused the line: the long usage comes from an unknown
    // argument during the pass, the short one from a required path still empty after it. In
    // "--bogus --disc" the pass ends at the first argument, so the missing value is not reported.
    const struct {
        std::vector<Argument> arguments;
        std::string error;
    } cases[] = {
        {args({}), shortUsage},
        {args({"--out", "o", "--disc"}), "missing value for --disc\n"},
        {args({"--disc", "--out"}), shortUsage},             // "--out" is the disc path
        {args({"--disc", "--out", "o"}), longUsage},         // so "o" is a stray argument
        {args({"--disc", "d.gdi"}), shortUsage},
        {args({"--disc", "", "--out", "o"}), shortUsage},
        {args({"--DISC", "d.gdi", "--out", "o"}), longUsage},
        {args({"--disc", "d.gdi", "--out", "o", "game.gdi"}), longUsage},
        {args({"--disc", "d.gdi", "--out", "o", "--kit"}), "missing value for --kit\n"},
        {args({"--bogus", "--disc"}), longUsage},
        {args({"-h"}), longUsage},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        EXPECT_FALSE(line.accepted);
        EXPECT_EQ(line.exitCode, 2);
        EXPECT_EQ(line.errorText, c.error);
    }
}

TEST(ConsoleCommandLine, AcceptedCommandLines) {
    // Without a saves switch the location stays unchanged. The rows with two such switches give
    // them in opposite orders, and in both the later one decides.
    const struct {
        std::vector<Argument> arguments;
        SavesLocation saves;
        bool portable;
        bool progress;
    } cases[] = {
        {args({"--disc", "d.gdi", "--out", "o"}), SavesLocation::unchanged, false, false},
        {args({"--saves-documentos", "--disc", "d.gdi", "--out", "o", "--saves-portatil"}),
         SavesLocation::installation, false, false},
        {args({"--documentos", "--disc", "d.gdi", "--out", "o"}), SavesLocation::documents, false, false},
        {args({"--saves-portatil", "--saves-documentos", "--disc", "d.gdi", "--out", "o"}), SavesLocation::documents,
         false, false},
        {args({"--compilador-portatil", "--progresso-launcher", "--disc", "d.gdi", "--out", "o"}),
         SavesLocation::unchanged, true, true},
    };
    for (const auto& c : cases) {
        const CommandLine line = parseCommandLine(c.arguments);
        // Leaves the whole test at the first refused row, since its other fields would say
        // nothing; the error text tells why it was refused.
        ASSERT_TRUE(line.accepted) << line.errorText;
        EXPECT_EQ(line.request.saves, c.saves);
        EXPECT_EQ(line.request.portableCompiler, c.portable);
        EXPECT_EQ(line.progressMode, c.progress);
        EXPECT_EQ(line.request.cancel, nullptr);
    }
}

TEST(ConsoleCommandLine, ValuesAreTakenWhateverTheyLookLikeAndTheLastWins) {
    // "--disc" consumes the first "--out" as its value, so the pass goes on at the second "--out",
    // which stores "first". The third then overwrites that with "second".
    const CommandLine line = parseCommandLine(args({"--disc", "--out", "--out", "first", "--out", "second", "--kit",
                                                    "k", "--recomp", "r", "--chdman", "c"}));
    ASSERT_TRUE(line.accepted);
    EXPECT_EQ(line.request.discPath, "--out");
    EXPECT_EQ(line.request.outputFolder, "second");
    EXPECT_EQ(line.request.kitFolder, "k");
    EXPECT_EQ(line.request.translatorPath, "r");
    EXPECT_EQ(line.request.chdmanPath, "c");
}

TEST(ConsoleProgress, StepTitles) {
    // The position in this table is the numeric value of the step, so reordering the steps breaks
    // the test. Values 11 and 12 both read "Done".
    const char* expected[] = {"Checking the inputs",       "Finding the compiler",      "Reading the disc",
                              "Checking the game edition", "Extracting the game files", "Translating the game to C++",
                              "Preparing the build",       "Compiling the game",        "Packaging",
                              "Testing the game",          "Installing",                "Done",
                              "Done"};
    // The bound must follow the table's length. EXPECT_STREQ compares the characters, not the
    // pointers.
    for (int i = 0; i < 13; ++i) EXPECT_STREQ(builder::stepTitle(static_cast<builder::Step>(i)), expected[i]) << i;
}

// The refusal returns before the build begins, so this test needs no disc or kit.
TEST(ConsoleBuilder, RefusedCommandLineWritesOnlyToStandardError) {
    std::ostringstream out, err;
    EXPECT_EQ(runConsoleBuilder(args({"--DISC"}), out, err), 2);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), longUsage);
}

} // namespace
} // namespace dm::console

/*
 * Runs recompileStep with a fake translator program that lies next to the test executable, and
 * judges it by log lines, marker files and the boot copy in a temporary work folder. Tests of
 * reuse run the step twice: the first run leaves a current generated folder, the test changes
 * something, and the second run shows whether the translation is kept or repeated.
 */
#include "builder/config.hpp"
#include "builder/disc/sha256.hpp"
#include "builder/failure.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/port/exe_folder.hpp"
#include "builder/port/text_encoding.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;
using dm::testing::readLines;
using dm::testing::TempFolder;
using dm::testing::writeFile;

const std::string digest = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

// Holds one run with a temporary work folder and collects its log lines. The member order matters:
// the constructor passes callbacks to run, so callbacks must be initialised before it.
class RecompileStepTest : public ::testing::Test {
protected:
    RecompileStepTest() : run(Request{}, callbacks) {
        run.workFolder = temp / ".dm-build";
        fs::create_directories(run.workFolder);
        run.translatorPath = exeFolder() / ("fake_translator" + std::string(config::exeSuffix));
        setBoot("boot");
    }

    // The digest stays the same whatever the bytes are, since the step compares run.bootDigest and
    // does not hash the bytes itself. A test that needs another digest sets it afterwards.
    void setBoot(const std::string& bytes) {
        run.bootFile.clear();
        for (char c : bytes) run.bootFile.push_back(static_cast<std::byte>(c));
        run.bootDigest = digest;
    }

    bool logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    fs::path generated() const { return run.workFolder / "generated"; }

    TempFolder temp;
    std::vector<std::string> lines;
    Callbacks callbacks{{}, [this](const std::string& line) { lines.push_back(line); }, {}};
    RunContext run;
};

TEST_F(RecompileStepTest, FirstRunTranslatesAndWritesTheMarker) {
    recompileStep(run);
    EXPECT_TRUE(logged("fake translator ran"));
    EXPECT_TRUE(fs::exists(generated() / "coverage.txt"));
    EXPECT_EQ(readLines(generated() / "input.sha256"), std::vector<std::string>{digest});
    EXPECT_EQ(readLines(generated() / "translator.sha256"), std::vector<std::string>{sha256File(run.translatorPath)});
    std::ifstream copy(run.workFolder / "1ST_READ.BIN", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "boot");
}

TEST_F(RecompileStepTest, SameBootFileIsNotTranslatedAgainButIsCopiedAgain) {
    recompileStep(run);
    lines.clear();
    // The copy is written before the state of the generated folder is checked, so it comes back
    // even though the translator does not run.
    fs::remove(run.workFolder / "1ST_READ.BIN");
    recompileStep(run);
    EXPECT_EQ(lines, std::vector<std::string>{"generated C++ is current"});
    EXPECT_TRUE(fs::exists(run.workFolder / "1ST_READ.BIN"));
}

TEST_F(RecompileStepTest, IncompleteOrForeignOutputIsTranslatedAgain) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> spoil;
    } cases[] = {
        {"coverage deleted", [](const fs::path& g) { fs::remove(g / "coverage.txt"); }},
        {"upper-case digest",
         [](const fs::path& g) {
             // Markers are compared as exact text, so the same hash in capitals counts as stale.
             std::string upper = digest;
             std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
             writeFile(g / "input.sha256", upper + "\n");
         }},
        {"other digest", [](const fs::path& g) { writeFile(g / "input.sha256", std::string(64, '0') + "\n"); }},
        {"marker missing", [](const fs::path& g) { fs::remove(g / "input.sha256"); }},
        {"marker empty", [](const fs::path& g) { writeFile(g / "input.sha256", ""); }},
        // Output of an earlier version, which kept no translator digest.
        {"translator marker missing", [](const fs::path& g) { fs::remove(g / "translator.sha256"); }},
        {"other translator", [](const fs::path& g) { writeFile(g / "translator.sha256", std::string(64, '1') + "\n"); }},
    };
    for (const auto& c : cases) {
        // Gives each case a current folder to spoil: it translates for the first case, and later
        // finds what the previous case's second run repaired.
        recompileStep(run);
        c.spoil(generated());
        // An extra file that disappears only if the step clears the whole folder before
        // translating, rather than writing over it.
        writeFile(generated() / "stale.cpp", "");
        lines.clear();
        recompileStep(run);
        EXPECT_TRUE(logged("fake translator ran")) << c.name;
        EXPECT_FALSE(fs::exists(generated() / "stale.cpp")) << c.name;
        EXPECT_EQ(readLines(generated() / "input.sha256"), std::vector<std::string>{digest}) << c.name;
    }
}

TEST_F(RecompileStepTest, AnotherTranslatorsOutputIsSaidAndTranslatedAgain) {
    recompileStep(run);
    // The boot marker and coverage.txt stay valid, so the state is otherTranslator and not stale;
    // only that state logs the extra line.
    writeFile(generated() / "translator.sha256", std::string(64, '1') + "\n");
    lines.clear();
    recompileStep(run);
    EXPECT_TRUE(logged("generated C++ is from another translator; translating again"));
    EXPECT_TRUE(logged("fake translator ran"));
    EXPECT_EQ(readLines(generated() / "translator.sha256"), std::vector<std::string>{sha256File(run.translatorPath)});
}

TEST_F(RecompileStepTest, MarkerWithCarriageReturnMatches) {
    recompileStep(run);
    // The marker reader drops one carriage return at the end of the line, so a file with Windows
    // line ends still matches.
    writeFile(generated() / "input.sha256", digest + "\r\n");
    lines.clear();
    recompileStep(run);
    EXPECT_EQ(lines, std::vector<std::string>{"generated C++ is current"});
}

TEST_F(RecompileStepTest, FailingTranslatorLeavesNoMarker) {
    recompileStep(run);
    setBoot("FAIL");
    // setBoot leaves the digest of the first run, whose folder is current; without a new one the
    // step would return before starting the translator.
    run.bootDigest = std::string(64, 'a');
    try {
        recompileStep(run);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "translation of the boot file failed");
    }
    EXPECT_TRUE(logged("fake translator failing"));
    // The first run's markers are gone because the folder is removed before the translator starts,
    // and new ones are written only after it exits with 0.
    EXPECT_FALSE(fs::exists(generated() / "input.sha256"));
    EXPECT_FALSE(fs::exists(generated() / "coverage.txt"));
}

TEST_F(RecompileStepTest, MissingTranslatorCannotStart) {
    run.translatorPath = temp / "no-such-translator";
    try {
        recompileStep(run);
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(std::string(failure.what()).rfind("cannot start ", 0), 0u) << failure.what();
    }
}

} // namespace
} // namespace dm::builder

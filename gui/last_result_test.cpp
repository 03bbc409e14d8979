/*
 * Checks how a build's outcome becomes the failure box's key and text, the exit code and the
 * progress bar's position. The text is compared in both languages, so those tests share a fixture
 * that restores the selected one.
 */
#include "gui/last_result.hpp"

#include "gui/text_table.hpp"

#include <gtest/gtest.h>

namespace dm::gui {
namespace {

using builder::Step;

// The selected language outlives a test. saved_ reads it when the fixture is built, before the
// test body runs, and TearDown puts it back even when a check failed.
class ErrorTexts : public ::testing::Test {
protected:
    void TearDown() override { setEnglish(saved_); }
    bool saved_ = englishSelected();
};

TEST_F(ErrorTexts, KeyByStepAndTheChdmanRule) {
    struct Case {
        Step step;
        const char* error;
        const char* key;
    };
    // The first rows have plain messages, so the step alone decides. Step::done and the value 42
    // both reach the switch's default. The later rows hold words that errorKey looks for before it
    // considers the step.
    const Case cases[] = {
        {Step::validate, "disc image not found: C:\\x.gdi", "err.disc"},
        {Step::toolchain, "Visual Studio was not found.", "err.toolchain"},
        {Step::disc, "bad track", "err.disc"},
        {Step::identity, "not the supported edition", "err.disc"},
        {Step::extract, "read error", "err.disc"},
        {Step::recompile, "dm-recomp failed", "err.compile"},
        {Step::configure, "cmake failed", "err.compile"},
        {Step::compile, "ninja failed", "err.compile"},
        {Step::package, "copy_file: denied", "err.verify"},
        {Step::verify, "no verify ok", "err.verify"},
        {Step::install, "rename: in use", "err.install"},
        {Step::done, "cancelled", "err.compile"},
        {static_cast<Step>(42), "odd", "err.compile"},
        {Step::toolchain, "cannot start chdman.exe", "err.chdman"},
        {Step::disc, "chdman exited with 1", "err.chdman"},
        {Step::install, "path/with/chdmanual", "err.chdman"}, // anywhere in the message
        {Step::disc, "CHDMAN missing", "err.disc"},          // the match is case-sensitive
        {Step::validate, "another build is running in C:\\Jogos", "err.busy"},
        {Step::validate, "another build is running in C:\\chdman", "err.busy"}, // before the chdman rule
        {Step::validate, "source kit not found: C:\\another build is running in x", "err.disc"}, // only at the start
    };
    for (const Case& c : cases) {
        // errorKey reads only the step and the message, so the other fields keep their defaults.
        LastResult result;
        result.step = c.step;
        result.error = c.error;
        EXPECT_EQ(errorKey(result), c.key) << c.error;
    }
}

TEST_F(ErrorTexts, TextJoinsAdviceMessageAndLogPath) {
    LastResult result;
    result.step = Step::package;
    // The bytes c3 a9 are one character, U+00E9. Widening byte by byte would give two characters
    // and fail the comparison.
    result.error = "copy_file: cannot copy \xc3\xa9"; // UTF-8 message
    const std::filesystem::path folder = std::filesystem::path("Jogos");
    // Joined the same way as in errorText, so the separators match on the platform the test runs
    // on.
    const std::wstring log = (folder / ".dm-build" / "builder.log").wstring();

    setEnglish(true);
    EXPECT_EQ(errorText(result, folder), L"The compiled game did not pass the picture and sound test.\n\nDetails for "
                                         L"diagnosis: copy_file: cannot copy \u00e9\n" + log);
    // The language is looked up at each call, so the same result now gives the other text.
    setEnglish(false);
    EXPECT_EQ(errorText(result, folder), L"O jogo compilado n\u00e3o passou no teste de imagem e som.\n\nDetalhes para "
                                         L"diagn\u00f3stico: copy_file: cannot copy \u00e9\n" + log);
}

TEST(LastResults, ExitCodeAndProgress) {
    LastResult none;
    EXPECT_EQ(exitCodeFor(none), 1); // no build ran
    builder::Result ok;
    ok.ok = true;
    ok.installedExe = "I/Duskmere.exe";
    const LastResult copied = lastResultOf(ok);
    EXPECT_EQ(exitCodeFor(copied), 0);
    EXPECT_EQ(copied.installedExe, ok.installedExe);
    builder::Result cancelled;
    cancelled.cancelled = true;
    cancelled.error = "cancelled";
    // A cancelled build counts as a failure for the exit code, and the step it stopped in is kept.
    cancelled.step = Step::compile;
    EXPECT_EQ(exitCodeFor(lastResultOf(cancelled)), 1);
    EXPECT_EQ(lastResultOf(cancelled).step, Step::compile);

    EXPECT_EQ(progressPosition(0.38), 380);
    EXPECT_EQ(progressPosition(1.0), 1000);
    EXPECT_EQ(progressPosition(0.0), 0);
    EXPECT_EQ(progressPosition(0.6549), 654); // truncated, not rounded
}

} // namespace
} // namespace dm::gui

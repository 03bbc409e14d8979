#include "builder/config.hpp"
#include "builder/failure.hpp"
#include "builder/pipeline.hpp"
#include "builder/port/file_lock.hpp"
#include "builder/port/text_encoding.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;
using dm::testing::readLines;
using dm::testing::TempFolder;
using dm::testing::writeFile;

/// What a run told its callbacks, in order.
struct Recorder {
    std::vector<std::string> lines;
    std::vector<double> progress;
    std::vector<Step> steps;

    // The lambdas hold this recorder's address, so it must stay in place and outlive the run. A
    // second run with the same recorder appends to the same vectors.
    Callbacks callbacks() {
        return {[this](Step s) { steps.push_back(s); }, [this](const std::string& l) { lines.push_back(l); },
                [this](double v) { progress.push_back(v); }};
    }
};


/// A disc image, a kit and a translator in a temporary folder, and stand-in
/// bodies for every step after validate.
class PipelineTest : public ::testing::Test {
protected:
    // Lays out what validate looks for: a disc image with a known extension, a kit folder with a
    // CMakeLists.txt, and a translator file. The output folder is left missing, so that tests can
    // tell whether a run created it.
    void SetUp() override {
        writeFile(temp / "disc" / "game.gdi", "1\n");
        writeFile(temp / "kit" / "CMakeLists.txt", "project(kit)\n");
        writeFile(temp / "tools" / "dm-recomp", "");
        request.discPath = temp / "disc" / "game.gdi";
        request.outputFolder = temp / "out";
        request.kitFolder = temp / "kit";
        request.translatorPath = temp / "tools" / "dm-recomp";
        bodies = standardStepBodies();
        // Starts at 1 to leave the real validate body at index 0. The others become empty
        // functions that succeed without work.
        for (std::size_t i = 1; i < bodies.size(); ++i) bodies[i] = [](RunContext&) {};
        bodies[index(Step::install)] = [](RunContext& run) {
            run.installedExe = run.outputFolder / "Duskmere" / "Duskmere.exe";
        };
    }

    // Valid as an index into bodies for the working steps only; Step::done equals the array's
    // size.
    static std::size_t index(Step step) { return static_cast<std::size_t>(step); }

    Result run() { return runPipeline(request, recorder.callbacks(), bodies); }

    // Follows request.outputFolder as the test wrote it, so it is relative when that is relative.
    fs::path buildLog() const { return request.outputFolder / ".dm-build" / "builder.log"; }

    TempFolder temp;
    Request request;
    StepBodies bodies;
    Recorder recorder;
};

TEST_F(PipelineTest, SuccessfulRunWithoutCountersReportsEachStepStart) {
    const Result result = run();
    EXPECT_TRUE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.step, Step::done);
    EXPECT_EQ(result.installedExe, temp / "out" / "Duskmere" / "Duskmere.exe");
    // Eleven values for twelve step starts: a step that does not raise the progress sends no
    // value.
    EXPECT_EQ(recorder.progress,
              (std::vector<double>{0.02, 0.05, 0.10, 0.12, 0.22, 0.34, 0.38, 0.92, 0.93, 0.97, 1.0}));
    // An assertion that stops the test, since the loop below indexes twelve entries.
    ASSERT_EQ(recorder.steps.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(recorder.steps[i], static_cast<Step>(i));

    const std::vector<std::string> expected = {
        "== validate", "disc: " + port::pathUtf8(request.discPath), "kit: " + port::pathUtf8(temp / "kit"),
        "== toolchain", "== disc",    "== identity", "== extract", "== recompile", "== configure",
        "== compile",   "== package", "== verify",   "== install", "== done",
        "installed: " + port::pathUtf8(result.installedExe)};
    EXPECT_EQ(recorder.lines, expected);
    // The validate step line comes before builder.log is open.
    EXPECT_EQ(readLines(buildLog()), std::vector<std::string>(expected.begin() + 1, expected.end()));
}

TEST_F(PipelineTest, NinjaCountersMoveProgressOnlyDuringCompile) {
    bodies[index(Step::configure)] = [](RunContext& run) { run.log("[3/9] configure output"); };
    bodies[index(Step::compile)] = [](RunContext& run) {
        for (const char* line : {"[27/54] a", "[20/54] b", " [30/54] c", "[0/0] d", "[54/54] e"}) run.log(line);
    };
    ASSERT_TRUE(run().ok);
    const std::vector<double> expected{0.02, 0.05, 0.10, 0.12, 0.22, 0.34, 0.38, 0.65, 0.92, 0.93, 0.97, 1.0};
    ASSERT_EQ(recorder.progress.size(), expected.size());
    // The counter values come from floating-point arithmetic, so they are compared with a
    // tolerance.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(recorder.progress[i], expected[i], 1e-12) << i;
}

// [10/5] would work out as 0.38 + 0.54 * 2 = 1.46 and is held at 1.0. The starts of package,
// verify and install then lie below what was reported and stay silent, while done reports 1.0 even
// though it is no increase.
TEST_F(PipelineTest, CounterPastTheTotalReportsTheEndOnceAndDoneAgain) {
    bodies[index(Step::compile)] = [](RunContext& run) { run.log("[10/5] overshoot"); };
    ASSERT_TRUE(run().ok);
    EXPECT_EQ(recorder.progress,
              (std::vector<double>{0.02, 0.05, 0.10, 0.12, 0.22, 0.34, 0.38, 1.0, 1.0}));
}

// With no callback set, the run must still succeed and builder.log must still receive its lines.
TEST_F(PipelineTest, AllCallbacksEmpty) {
    const Result result = runPipeline(request, Callbacks{}, bodies);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(readLines(buildLog()).back(), "installed: " + port::pathUtf8(result.installedExe));
}

// The flag is seen on entry to the first step, before that step is announced or its body runs. The
// result still names validate, and no output folder is made because validate does that work.
TEST_F(PipelineTest, CancelFlagSetBeforeTheRun) {
    std::atomic<bool> cancel{true};
    request.cancel = &cancel;
    const Result result = run();
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.step, Step::validate);
    EXPECT_EQ(recorder.lines, std::vector<std::string>{"error: cancelled"});
    EXPECT_TRUE(recorder.steps.empty());
    EXPECT_FALSE(fs::exists(temp / "out"));
}

// The extract body returns normally and the flag is noticed on entry to recompile. The current
// step has not moved on by then, so the result names extract.
TEST_F(PipelineTest, CancelBetweenStepsStopsAtTheNextStep) {
    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    bool recompileRan = false;
    bodies[index(Step::extract)] = [&](RunContext&) { cancel = true; };
    bodies[index(Step::recompile)] = [&](RunContext&) { recompileRan = true; };
    const Result result = run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.step, Step::extract);
    EXPECT_FALSE(recompileRan);
    EXPECT_EQ(readLines(buildLog()).back(), "error: cancelled");
}

// When a step throws while the flag is set, the flag decides: the result says "cancelled" and the
// step's own message is not reported.
TEST_F(PipelineTest, FailureWhileCancelledCountsAsCancelled) {
    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    bodies[index(Step::compile)] = [&](RunContext&) {
        cancel = true;
        throw Failure("the build of the game failed");
    };
    const Result result = run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.step, Step::compile);
}

// The driver copies installedExe right after each body returns, before entering the next step. The
// cancel found on entry to done therefore cannot lose the path of a program that is already
// installed.
TEST_F(PipelineTest, CancelAfterInstallKeepsTheInstalledProgram) {
    std::atomic<bool> cancel{false};
    request.cancel = &cancel;
    bodies[index(Step::install)] = [&](RunContext& run) {
        run.installedExe = run.outputFolder / "Duskmere" / "Duskmere.exe";
        cancel = true;
    };
    const Result result = run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.step, Step::install);
    EXPECT_EQ(result.installedExe, temp / "out" / "Duskmere" / "Duskmere.exe");
}

TEST_F(PipelineTest, FailureFillsTheResultAndEndsTheLog) {
    bodies[index(Step::identity)] = [](RunContext&) { throw Failure("not the supported edition"); };
    bool extractRan = false;
    bodies[index(Step::extract)] = [&](RunContext&) { extractRan = true; };
    const Result result = run();
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.error, "not the supported edition");
    EXPECT_EQ(result.step, Step::identity);
    // Only the install body sets the path, and the run ended well before it.
    EXPECT_TRUE(result.installedExe.empty());
    EXPECT_FALSE(extractRan);
    EXPECT_EQ(recorder.lines.back(), "error: not the supported edition");
    EXPECT_EQ(readLines(buildLog()).back(), "error: not the supported edition");
}

// A filesystem_error is not thrown as a Failure, yet the driver catches std::exception and handles
// both alike. Permission denied does not count as a full disk, so the exception's own text is
// kept.
TEST_F(PipelineTest, OtherStandardExceptionsEndTheRunTheSameWay) {
    bodies[index(Step::disc)] = [](RunContext& run) {
        fs::remove_all(run.workFolder / "stage");
        throw fs::filesystem_error("rename", run.workFolder, std::make_error_code(std::errc::permission_denied));
    };
    const Result result = run();
    EXPECT_EQ(result.step, Step::disc);
    EXPECT_NE(result.error.find("rename"), std::string::npos) << result.error;
}

TEST_F(PipelineTest, TwoRunsAppendToOneLog) {
    ASSERT_TRUE(run().ok);
    ASSERT_TRUE(run().ok);
    const auto lines = readLines(buildLog());
    // Each run sends 15 lines to its callback, and all but "== validate" reach the file: 14 per
    // run. The second run's first line is therefore at index 14.
    ASSERT_EQ(lines.size(), 28u);
    EXPECT_EQ(lines[0].rfind("disc: ", 0), 0u);
    EXPECT_EQ(lines[14].rfind("disc: ", 0), 0u);
}

/// The whole content of a file, to show that a run did not touch it.
std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(PipelineTest, ASecondRunIntoTheFolderIsRefusedAndTheFirstGoesOn) {
    // The second run starts while the first is in its disc step, as a second
    // dm-builder started a moment after the first would.
    Result second;
    // A recorder of its own keeps the refused run's lines apart from those of the first run.
    Recorder secondRecorder;
    std::string logBefore;
    bool stageKept = false;
    bodies[index(Step::disc)] = [&](RunContext& run) {
        writeFile(run.stageFolder() / "data" / "file", "staged");
        logBefore = fileBytes(buildLog());
        // Uses the standard bodies, so a run that was wrongly let in would do real work on the
        // folder. Nesting it in one process is enough, because two FileLocks on the same file
        // exclude each other there too.
        second = runPipeline(request, secondRecorder.callbacks(), standardStepBodies());
        stageKept = fs::exists(run.stageFolder() / "data" / "file");
    };
    const Result first = run();

    const std::string message = "another build is running in " + port::pathUtf8(temp / "out");
    EXPECT_FALSE(second.ok);
    EXPECT_FALSE(second.cancelled);
    EXPECT_EQ(second.step, Step::validate);
    EXPECT_EQ(second.error, message);
    EXPECT_EQ(secondRecorder.lines, (std::vector<std::string>{"== validate", "error: " + message}));
    EXPECT_FALSE(logBefore.empty());
    // Compares only the earlier part, since the first run goes on appending after the second is
    // refused.
    EXPECT_EQ(fileBytes(buildLog()).substr(0, logBefore.size()), logBefore);
    EXPECT_TRUE(stageKept);
    EXPECT_TRUE(first.ok) << first.error;
    const std::vector<std::string> log = readLines(buildLog());
    EXPECT_EQ(log.back(), "installed: " + port::pathUtf8(first.installedExe));
    // The refusal is told to the second run's callback and must not appear in the log that belongs
    // to the first.
    EXPECT_EQ(std::count(log.begin(), log.end(), "error: " + message), 0);
}

TEST_F(PipelineTest, TheFolderIsFreeAgainHoweverARunEnds) {
    const struct {
        const char* name;
        StepBody install;
    } cases[] = {
        {"installed", [](RunContext& run) { run.installedExe = run.outputFolder / "Duskmere" / "Duskmere.exe"; }},
        {"failed", [](RunContext&) { throw Failure("cannot move the package into place: held"); }},
        {"left by another exception", [](RunContext&) { throw std::bad_alloc(); }},
    };
    for (const auto& c : cases) {
        bodies[index(Step::install)] = c.install;
        // The result is ignored because the cases end differently; what counts is the state of the
        // lock afterwards.
        run();
        const fs::path lockFile = temp / "out" / ".dm-build" / "build.lock";
        EXPECT_TRUE(fs::is_regular_file(lockFile)) << c.name;
        // Taking the lock succeeds only if the run has let go of it by the time runPipeline
        // returns. This object goes at the end of the loop pass, so the next case can lock the
        // folder again.
        const port::FileLock next(lockFile);
        EXPECT_EQ(next.state(), port::FileLock::State::held) << c.name;
    }
}

// The lock has to be tried before builder.log is opened, otherwise a refused run would leave a log
// beside the lock file.
TEST_F(PipelineTest, ARefusedRunOpensNoLogAndWritesNothing) {
    // The output folder exists with its running build's lock, before any log.
    fs::create_directories(temp / "out" / ".dm-build");
    const port::FileLock running(temp / "out" / ".dm-build" / "build.lock");
    ASSERT_EQ(running.state(), port::FileLock::State::held);
    const Result result = run();
    EXPECT_EQ(result.error, "another build is running in " + port::pathUtf8(temp / "out"));
    EXPECT_EQ(result.step, Step::validate);
    EXPECT_FALSE(fs::exists(buildLog()));
    std::vector<fs::path> left;
    for (const auto& entry : fs::recursive_directory_iterator(temp / "out")) left.push_back(entry.path());
    // Directory iteration has no fixed order, so the paths are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<fs::path>{temp / "out" / ".dm-build", temp / "out" / ".dm-build" / "build.lock"}));
}

TEST_F(PipelineTest, RelativePathsAreMadeAbsolute) {
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process and affects other tests.
    fs::current_path(temp.path());
    request.discPath = fs::path("disc") / "game.gdi";
    request.outputFolder = "out";
    request.kitFolder = "kit";
    const Result result = run();
    // Restored before the first assertion, because a failing ASSERT leaves the test at once and
    // would skip it.
    fs::current_path(previous);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(recorder.lines[1], "disc: " + port::pathUtf8(temp / "disc" / "game.gdi"));
    // Spelled out from temp, since buildLog() would give a relative path that no longer resolves
    // here.
    EXPECT_TRUE(fs::exists(temp / "out" / ".dm-build" / "builder.log"));
}

TEST(StandardStepBodies, EveryWorkingStepHasOne) {
    const StepBodies standard = standardStepBodies();
    // A std::function tests false when it is empty, and calling an empty one in the driver would
    // throw.
    for (std::size_t i = 0; i < standard.size(); ++i) EXPECT_TRUE(standard[i]) << stepName(static_cast<Step>(i));
}

// One request to validate and the outcome it must have.
struct ValidateCase {
    const char* name;
    // Edits the valid request from SetUp and creates whatever files the case needs.
    std::function<void(Request&, const TempFolder&)> change;
    // Called after the run to build the expected error; an empty string means that the run must
    // succeed.
    std::function<std::string(const Request&, const TempFolder&)> message;
    // Whether the problem is found after builder.log is opened. It is read only for cases that
    // expect an error.
    bool logOpened;
};

class ValidateTest : public PipelineTest, public ::testing::WithParamInterface<ValidateCase> {};

TEST_P(ValidateTest, ReportsTheFirstProblem) {
    GetParam().change(request, temp);
    const Result result = run();
    const std::string message = GetParam().message(request, temp);
    if (message.empty()) {
        EXPECT_TRUE(result.ok) << result.error;
        return;
    }
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.step, Step::validate);
    EXPECT_EQ(result.error, message);
    EXPECT_EQ(recorder.lines, (std::vector<std::string>{"== validate", "error: " + message}));
    if (GetParam().logOpened) {
        // The log holds the error alone, because "== validate" is announced before the file is
        // open.
        EXPECT_EQ(readLines(buildLog()), std::vector<std::string>{"error: " + message});
    } else {
        // Problems with the disc image are found before anything is created in the output folder.
        EXPECT_FALSE(fs::exists(temp / "out"));
    }
}

// The expected message gives this file name, not the path that was asked for.
std::string translatorFileName() { return std::string("dm-recomp") + config::exeSuffix; }

const ValidateCase validateCases[] = {
    {"MissingImage", [](Request& r, const TempFolder& t) { r.discPath = t / "nothing.gdi"; },
     [](const Request&, const TempFolder& t) { return "disc image not found: " + port::pathUtf8(t / "nothing.gdi"); },
     false},
    {"FolderNamedLikeAnImage",
     [](Request& r, const TempFolder& t) {
         // The path exists but is a folder, so a check for existence alone would let it through.
         fs::create_directories(t / "x.gdi");
         r.discPath = t / "x.gdi";
     },
     [](const Request&, const TempFolder& t) { return "disc image not found: " + port::pathUtf8(t / "x.gdi"); },
     false},
    {"UpperCaseExtensionAccepted",
     [](Request& r, const TempFolder& t) {
         // The extension is compared without regard to case. The file is empty, which is enough
         // here because validate does not reject it for its content.
         writeFile(t / "GAME.GDI", "");
         r.discPath = t / "GAME.GDI";
     },
     [](const Request&, const TempFolder&) { return std::string(); }, true},
    {"ChdAccepted",
     [](Request& r, const TempFolder& t) {
         writeFile(t / "game.Chd", "");
         r.discPath = t / "game.Chd";
     },
     [](const Request&, const TempFolder&) { return std::string(); }, true},
    {"IsoRefused",
     [](Request& r, const TempFolder& t) {
         writeFile(t / "game.iso", "");
         r.discPath = t / "game.iso";
     },
     [](const Request&, const TempFolder&) { return std::string("unsupported disc format (use .gdi or .chd)"); },
     false},
    {"DotFileHasNoExtension",
     [](Request& r, const TempFolder& t) {
         // The standard library treats a name that is just a leading dot and text as having no
         // extension, so this is not taken for a .gdi image.
         writeFile(t / ".gdi", "");
         r.discPath = t / ".gdi";
     },
     [](const Request&, const TempFolder&) { return std::string("unsupported disc format (use .gdi or .chd)"); },
     false},
    {"ExplicitKitWithoutCMakeListsIsNeverReplaced",
     [](Request& r, const TempFolder& t) {
         // A kit folder named in the request must be reported when it is unusable, without falling
         // back to the development kit.
         fs::create_directories(t / "empty-kit");
         r.kitFolder = t / "empty-kit";
     },
     [](const Request&, const TempFolder& t) { return "source kit not found: " + port::pathUtf8(t / "empty-kit"); },
     true},
    {"MissingTranslator", [](Request& r, const TempFolder& t) { r.translatorPath = t / "no-such-translator"; },
     [](const Request&, const TempFolder&) { return translatorFileName() + " not found"; }, true},
};

// Uses the case's name as the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ValidateTest, ::testing::ValuesIn(validateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PipelineTest, WithoutAKitOptionTheDevelopmentKitIsTheFallBack) {
    request.kitFolder.clear();
    const Result result = run();
    const fs::path devKit = port::pathFromUtf8(config::devKitFolder);
    // The outcome depends on whether the configured kit exists on the machine running the test, so
    // either result is checked against what is there.
    if (fs::exists(devKit / "CMakeLists.txt")) {
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(recorder.lines[2], "kit: " + port::pathUtf8(devKit));
    } else {
        EXPECT_EQ(result.error, "source kit not found: " + std::string(config::devKitFolder));
    }
}

} // namespace
} // namespace dm::builder

/*
 * Checks the step table, the rule that progress does not fall, and the reading of Ninja counters.
 * The counter cases rest on the table: compiling starts at 0.38 and packaging at 0.92, so a
 * counter is spread over a span of 0.54.
 */
#include "builder/build.hpp"
#include "builder/progress.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace dm::builder {
namespace {

TEST(StepTable, NamesAndStartFractions) {
    const struct {
        Step step;
        const char* name;
        double start;
    } cases[] = {
        {Step::validate, "validate", 0.00}, {Step::toolchain, "toolchain", 0.02},
        {Step::disc, "disc", 0.05},         {Step::identity, "identity", 0.10},
        {Step::extract, "extract", 0.12},   {Step::recompile, "recompile", 0.22},
        {Step::configure, "configure", 0.34}, {Step::compile, "compile", 0.38},
        {Step::package, "package", 0.92},   {Step::verify, "verify", 0.93},
        {Step::install, "install", 0.97},   {Step::done, "done", 1.00},
        {static_cast<Step>(42), "done", 1.00},
    };
    for (const auto& c : cases) {
        EXPECT_STREQ(stepName(c.step), c.name);
        EXPECT_DOUBLE_EQ(stepProgress(c.step), c.start) << c.name;
    }
}

TEST(Progress, NeverDecreasesAndAlwaysReportsTheEnd) {
    std::vector<double> reported;
    // Progress keeps a reference to this object, so it must be a named std::function that outlives
    // it; a lambda passed straight in would become a temporary.
    const std::function<void(double)> onProgress = [&](double v) { reported.push_back(v); };
    Progress progress(onProgress);
    // The 0.0, the second 0.02 and the 0.01 do not raise the value and are dropped, as is the 0.3
    // after the end. The second 1.0 and the 7.0, capped to 1.0, are still reported.
    for (double v : {0.0, 0.02, 0.02, 0.01, 0.5, 1.0, 0.3, 1.0, 7.0}) progress.apply(v);
    EXPECT_EQ(reported, (std::vector<double>{0.02, 0.5, 1.0, 1.0, 1.0}));
}

TEST(Progress, EmptyCallbackIsNotCalled) {
    const std::function<void(double)> none;
    Progress progress(none);
    progress.apply(0.5);
    EXPECT_DOUBLE_EQ(progress.value(), 0.5);
}

TEST(CompileProgress, ReadsNinjaCountersAtTheStartOfALineOnly) {
    const struct {
        const char* line;
        bool matches;
        double candidate;
    } cases[] = {
        {"[27/54] Building CXX object part_3.cpp.o", true, 0.65},
        {"[0/0] Re-running CMake", true, 0.38},
        {"[10/5] odd", true, 0.38 + 0.54 * 2.0},
        {"[54/54] Linking CXX executable Duskmere", true, 0.92},
        {" [3/9] leading space", false, 0},
        {"ninja: no work to do.", false, 0},
        {"[3/] missing total", false, 0},
        {"[a/9] not a number", false, 0},
        {"", false, 0},
    };
    // 27 of 54 gives 0.38 + 0.54 * 0.5 = 0.65. A total of 0 counts as 1, so 0 of 0 gives the
    // start, and 10 of 5 goes past 1.0 because only Progress caps the value.
    for (const auto& c : cases) {
        double candidate = -1;
        EXPECT_EQ(compileProgressCandidate(c.line, candidate), c.matches) << c.line;
        if (c.matches) {
            EXPECT_NEAR(candidate, c.candidate, 1e-12) << c.line;
        }
    }
}

TEST(CompileProgress, HugeCountersDoNotThrow) {
    const std::string digits(400, '9');
    double candidate = 0;
    // 400 digits overflow a double, so strtod gives infinity; the candidate is infinite too, and
    // apply caps it at 1.0.
    ASSERT_TRUE(compileProgressCandidate("[" + digits + "/1]", candidate));
    const std::function<void(double)> none;
    Progress progress(none);
    progress.apply(candidate);
    EXPECT_DOUBLE_EQ(progress.value(), 1.0);
    ASSERT_TRUE(compileProgressCandidate("[" + digits + "/" + digits + "]", candidate));
    progress.apply(candidate); // not a number: ignored, never reported
    EXPECT_DOUBLE_EQ(progress.value(), 1.0);
}

} // namespace
} // namespace dm::builder

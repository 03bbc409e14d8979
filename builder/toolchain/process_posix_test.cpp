#include "builder/toolchain/process.hpp"

#include "tests/support/toolchain/test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dm::builder {
namespace {

TEST(RunProcessPosix, FindsProgramsByNameOnPath) {
    std::vector<std::string> lines;
    const LineCallback onLine = [&](const std::string& line) { lines.push_back(line); };
    EXPECT_EQ(runProcess({L"sh", L"-c", L"printf 'a\\nb'; exit 5"}, nullptr, {}, onLine, nullptr), 5);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
}

TEST(RunProcessPosix, CommandLinesNeverReachAShell) {
    const std::wstring child = testing::helperProgram("dm_test_child").wstring();
    std::vector<std::string> lines;
    const LineCallback onLine = [&](const std::string& line) { lines.push_back(line); };
    EXPECT_EQ(runCommandLine(quoteArgument(child) + L" \"t:$HOME;`id` > x\" lf", nullptr, {}, onLine, nullptr), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"$HOME;`id` > x"}));
}

// Under Wine a process that the child starts keeps the pipe open even when it
// inherits none of the child's handles, so the run waits for it; this one runs
// on Linux only; on Windows the job's kill-on-close is what ends the children
// when a line callback fails (RunProcess.ACallbackFailureEndsTheChildren).
TEST(RunProcessPosix, WhatTheChildLeavesRunningEndsWithIt) {
    // The grandchild lets go of the pipe, so the run returns when the child
    // ends; the runner then ends what is left of the child's process group.
    std::vector<std::string> lines;
    const LineCallback onLine = [&](const std::string& line) { lines.push_back(line); };
    const std::wstring child = testing::helperProgram("dm_test_child").wstring();
    EXPECT_EQ(runProcess({child, L"leave"}, nullptr, {}, onLine, nullptr), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(testing::processEnded(std::stoul(lines[0])));
}

} // namespace
} // namespace dm::builder

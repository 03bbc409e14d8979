#include "builder/toolchain/process.hpp"

#include "builder/toolchain/testing/test_support.hpp"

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

TEST(RunProcessPosix, WhatTheChildLeavesRunningEndsWithIt) {
    // The background sleep lets go of the pipe, so the run returns at once;
    // it stays in the child's process group, which the runner ends.
    std::string capture;
    EXPECT_EQ(runProcess({L"sh", L"-c", L"sleep 30 >/dev/null 2>&1 & echo $!"}, nullptr, {}, {}, &capture), 0);
    ASSERT_FALSE(capture.empty());
    EXPECT_TRUE(testing::processEnded(std::stoul(capture)));
}

} // namespace
} // namespace dm::builder

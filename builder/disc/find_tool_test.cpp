/*
 * Walks through findTool's order of precedence by leaving the earlier sources empty or unset, one
 * after another. The tests depend on the real environment: PATH must be set, and the folder of the
 * test program must be writable for the probe file.
 */
#include "builder/disc/find_tool.hpp"

#include "builder/disc/disc_platform.hpp"
#include "builder/disc/test_disc.hpp"
#include "builder/port/environment.hpp"
#include "builder/port/exe_folder.hpp"

#include <gtest/gtest.h>

namespace dm::builder {
namespace {

TEST(FindTool, ExplicitPathWinsUnchecked) {
    EXPECT_EQ(findTool("nowhere/chdman.exe", "PATH", "chdman.exe"), std::filesystem::path("nowhere/chdman.exe"));
}

TEST(FindTool, EnvironmentVariableBeforeTheProgramFolder) {
    // PATH is set in every test run; its value comes back unchanged.
    EXPECT_EQ(findTool("", "PATH", "chdman.exe"), environmentPath("PATH"));
    // Had PATH been empty, findTool would have gone on to the later places.
    EXPECT_FALSE(environmentPath("PATH").empty());
}

TEST(FindTool, BesideTheProgramThenTheSystemSearch) {
    const auto folder = exeFolder();
    ASSERT_FALSE(folder.empty());
    const std::string probe = "dm-find-tool-probe.exe";
    // An empty file is enough, because the lookup tests only that it exists.
    test::writeBytes(folder / probe, "");
    EXPECT_EQ(findTool("", "DM_UNSET_VARIABLE_FOR_TESTS", probe), folder / probe);
    std::filesystem::remove(folder / probe);
    // With the probe removed, the same name falls through to the system search, which must return
    // an empty path.
    EXPECT_EQ(findTool("", "", probe), std::filesystem::path());

    // A program that every system's search finds.
    const std::filesystem::path shell = deviceNamesReserved() ? "cmd.exe" : "sh";
    const auto found = findTool("", "", shell);
    EXPECT_TRUE(found.is_absolute()) << found;
    EXPECT_EQ(found.filename(), shell);
}

TEST(ExeFolder, HoldsTheRunningProgram) {
    const auto folder = exeFolder();
    EXPECT_TRUE(folder.is_absolute());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

} // namespace
} // namespace dm::builder

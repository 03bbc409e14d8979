/*
 * Runs findCompiler against small shell scripts that stand in for the compiler, cmake and ninja.
 * The fixture points PATH at a single temporary folder and clears CXX, so what is installed on the
 * machine cannot affect the result, and it restores both variables afterwards. Each test then adds
 * the programs it needs and checks the chosen paths, the log line or the failure text.
 */
#include "builder/toolchain/find_compiler.hpp"

#include "builder/failure.hpp"
#include "tests/support/toolchain/test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

// Copies the value, because the pointer from getenv may not survive a later change to the
// environment. An unset variable stays distinct from an empty one.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

/// A PATH of one temporary folder holding only the programs a test puts there.
class FindCompilerPosix : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        bin_ = fs::temp_directory_path() / ("dm-find-compiler-" + std::to_string(::getpid()));
        fs::remove_all(bin_);
        fs::create_directories(bin_);
        testing::setVariable("PATH", bin_.c_str());
        testing::setVariable("CXX", nullptr);
    }

    void TearDown() override {
        testing::setVariable("PATH", path_ ? path_->c_str() : nullptr);
        testing::setVariable("CXX", cxx_ ? cxx_->c_str() : nullptr);
        fs::remove_all(bin_);
    }

    // The scripts need nothing from PATH: the interpreter is named by its full path, and echo and
    // exit are built into the shell.
    fs::path script(const fs::path& file, const std::string& body) {
        fs::create_directories(file.parent_path());
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before anything runs it.
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }

    // Prints a second line as well, so a log line that took more than the first would fail the
    // comparison.
    fs::path compiler(const std::string& name, const std::string& version = "fakecc 1.2.3") {
        return script(bin_ / name, "echo '" + version + "'; echo 'Copyright nobody'");
    }

    void cmakeAndNinja() {
        script(bin_ / "cmake", "exit 0");
        script(bin_ / "ninja", "exit 0");
    }

    // Gives the failure text, or a fixed text when nothing is thrown, so that both outcomes can be
    // compared as strings.
    std::string failure() {
        try {
            findCompiler({});
        } catch (const Failure& failure) {
            return failure.what();
        }
        return "no failure";
    }

    /// The real program of that name on the test's own PATH.
    fs::path realProgram(const std::string& name) {
        std::string folders = path_.value_or("/usr/bin");
        // Walks the colon-separated folders. For "/a:/b" the colon is at 2, so "/a" is tried and
        // start becomes 3; then find gives npos, which min turns into the size 5, "/b" is tried,
        // and start 6 ends the loop.
        for (std::size_t start = 0; start <= folders.size();) {
            const std::size_t colon = std::min(folders.find(':', start), folders.size());
            const fs::path candidate = fs::path(folders.substr(start, colon - start)) / name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            start = colon + 1;
        }
        return {};
    }

    fs::path bin_;
    // These two initialisers run when the fixture is constructed, before SetUp changes the
    // variables, so they hold the original values that TearDown and realProgram need.
    std::optional<std::string> path_ = variable("PATH");
    std::optional<std::string> cxx_ = variable("CXX");
    std::vector<std::string> log_;
    LineCallback collect_ = [this](const std::string& line) { log_.push_back(line); };
};

TEST_F(FindCompilerPosix, FindsCompilerCmakeAndNinjaOnPath) {
    cmakeAndNinja();
    compiler("g++", "g++ (Fake) 12.2.0");
    compiler("clang++", "clang version 14");
    // An unrelated variable shows that the builder's own environment is passed on, not just CXX.
    testing::setVariable("DM_FIND_COMPILER_MARK", "kept");
    const Toolchain toolchain = findCompiler(collect_);
    testing::setVariable("DM_FIND_COMPILER_MARK", nullptr);

    EXPECT_EQ(toolchain.root, bin_ / "g++");
    EXPECT_EQ(toolchain.cmake, bin_ / "cmake");
    EXPECT_EQ(toolchain.ninja, bin_ / "ninja");
    EXPECT_TRUE(toolchain.toolchainFile.empty());
    EXPECT_EQ(toolchain.environment.at(L"CXX"), (bin_ / "g++").wstring());
    EXPECT_EQ(toolchain.environment.at(L"DM_FIND_COMPILER_MARK"), L"kept");
    EXPECT_EQ(log_, (std::vector<std::string>{"compiler: " + (bin_ / "g++").string() + " (g++ (Fake) 12.2.0)"}));
}

// Compilers are added from the least to the most preferred, so each new one must win over those
// already there.
TEST_F(FindCompilerPosix, PrefersCxxThenGxxThenClang) {
    cmakeAndNinja();
    compiler("clang++");
    EXPECT_EQ(findCompiler({}).root, bin_ / "clang++");
    compiler("g++");
    EXPECT_EQ(findCompiler({}).root, bin_ / "g++");
    compiler("c++");
    EXPECT_EQ(findCompiler({}).root, bin_ / "c++");
}

TEST_F(FindCompilerPosix, HonoursCxxByNameOrPath) {
    cmakeAndNinja();
    compiler("c++");
    compiler("my-cxx", "my-cxx 9");
    testing::setVariable("CXX", "my-cxx");
    EXPECT_EQ(findCompiler({}).root, bin_ / "my-cxx");

    // The subfolder is not on PATH, so only the route that takes CXX as a path can find this one.
    const fs::path elsewhere = compiler("other/cxx-by-path", "by path 1");
    testing::setVariable("CXX", elsewhere.c_str());
    const Toolchain toolchain = findCompiler(collect_);
    EXPECT_EQ(toolchain.root, elsewhere);
    EXPECT_EQ(log_.back(), "compiler: " + elsewhere.string() + " (by path 1)");
}

// Programs are added one at a time, which also fixes the order of the checks: compiler, cmake,
// ninja.
TEST_F(FindCompilerPosix, NamesWhatIsMissing) {
    EXPECT_EQ(failure(), "No C++ compiler was found: none of c++, g++ or clang++ is on PATH. Install g++ or clang, or set CXX.");
    compiler("c++");
    EXPECT_EQ(failure(), "cmake was not found on PATH. Install CMake 3.25 or newer.");
    script(bin_ / "cmake", "exit 0");
    EXPECT_EQ(failure(), "ninja was not found on PATH. Install Ninja (package ninja-build).");
    script(bin_ / "ninja", "exit 0");
    EXPECT_EQ(failure(), "no failure");

    testing::setVariable("CXX", "absent-cxx");
    EXPECT_EQ(failure(), "The C++ compiler named by CXX was not found: absent-cxx");
    // With a slash in the value, this takes the path branch, while the bare name above took the
    // PATH search.
    testing::setVariable("CXX", (bin_ / "absent").c_str());
    EXPECT_EQ(failure(), "The C++ compiler named by CXX was not found: " + (bin_ / "absent").string());
}

TEST_F(FindCompilerPosix, SkipsFilesThatAreNotPrograms) {
    cmakeAndNinja();
    // Neither candidate may be chosen: this file lacks the execute permission, and g++ below is a
    // folder. The search has to go on to clang++.
    std::ofstream(bin_ / "c++") << "not executable\n";
    fs::create_directories(bin_ / "g++");
    compiler("clang++");
    EXPECT_EQ(findCompiler({}).root, bin_ / "clang++");
}

TEST_F(FindCompilerPosix, ACompilerThatDoesNotRunFails) {
    cmakeAndNinja();
    script(bin_ / "c++", "echo broken >&2; exit 3");
    EXPECT_EQ(failure(), "The C++ compiler " + (bin_ / "c++").string() + " does not work: --version gave exit code 3");
}

// Uses a real compiler to check that its version line is picked up, and is skipped on a machine
// without g++.
TEST_F(FindCompilerPosix, ReportsTheRealCompilersVersion) {
    cmakeAndNinja();
    const fs::path real = realProgram("g++");
    if (real.empty()) GTEST_SKIP() << "no g++ on PATH";
    fs::create_symlink(real, bin_ / "g++");
    findCompiler(collect_);
    ASSERT_EQ(log_.size(), 1u);
    // The path expected is that of the link, since findCompiler reports the file it found without
    // resolving links.
    const std::string prefix = "compiler: " + (bin_ / "g++").string() + " (g++ ";
    EXPECT_EQ(log_[0].compare(0, prefix.size(), prefix), 0) << log_[0];
    EXPECT_EQ(log_[0].back(), ')');
}

} // namespace
} // namespace dm::builder

/*
 * Tests findCompiler against a made-up installation on disk instead of a real Visual Studio. The
 * fixture builds a tree that passes the finder's checks, and each test then rewrites the locator's
 * output, the script or a file before calling the finder. The results are read from the returned
 * Toolchain, the message of a thrown Failure and the lines gathered in log_. ProgramFiles(x86)
 * belongs to the whole process, so its old value is kept before set-up and put back afterwards.
 */
#include "builder/toolchain/find_compiler.hpp"

#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "tests/support/toolchain/test_support.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

// These messages are compared in full with the text of the Failure, so a change of wording in the
// finder has to be made here too.
const char* const notFound = "Visual Studio was not found. Install Visual Studio 2022 or newer (or Build Tools) with "
                             "the 'Desktop development with C++' workload.";
const char* const noCompiler = "Visual Studio has no x64 C++ compiler installed (component VC.Tools.x86.x64).";
const char* const noCmake = "CMake or Ninja missing from Visual Studio (component 'C++ CMake tools for Windows').";

// The script's standard output is dropped but its error output is not: the DM_EMPTY line sent
// there is expected among the variables. It stands in for an empty variable, which cmd.exe's set
// cannot create, as "set X=" deletes X.
const char* const workingScript =
    "@echo off\r\n"
    "echo NOISE=the script's own output goes to the null device\r\n"
    "set VCToolsVersion=14.38.33130\r\n"
    "set DM_TWO_EQUALS=a=b=c\r\n"
    "set \"INCLUDE=C:\\VS\\include;C:\\Kits\\include\"\r\n"
    ">&2 echo DM_EMPTY=\r\n";

/// The value, or "<unset>", so that a missing variable shows in the failure.
std::wstring valueOf(const EnvironmentMap& environment, const wchar_t* name) {
    const auto found = environment.find(name);
    return found != environment.end() ? found->second : L"<unset>";
}

std::optional<std::wstring> variable(const wchar_t* name) {
    // Windows limits a variable's value to 32767 characters, so with the terminating null no value
    // is cut short.
    wchar_t value[32768];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 32768);
    // A length of 0 fits both an empty value and a missing variable. Only the last error tells
    // them apart, and restore needs the difference.
    if (length == 0 && ::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring(value, length);
}

// A null value deletes the variable, whereas an empty string would be a different state to return
// to.
void restore(const wchar_t* name, const std::optional<std::wstring>& value) {
    ::SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
}

/// A fake Visual Studio in a temporary folder: ProgramFiles(x86) points at its
/// own Program Files, whose vswhere.exe is the test's fake locator, and the
/// installation holds a vcvars64.bat that Wine's cmd.exe runs for real.
class FindVisualStudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder,
        // and the spaces make the finder's quoting matter.
        base_ = fs::temp_directory_path() / ("dm vs test " + std::to_string(::GetCurrentProcessId()));
        fs::remove_all(base_);
        programFiles_ = base_ / "Program Files (x86)";
        installer_ = programFiles_ / "Microsoft Visual Studio" / "Installer";
        root_ = base_ / "VS Fake" / "2022" / "Community";
        fs::create_directories(installer_);
        fs::copy_file(testing::helperProgram("fake_vswhere"), installer_ / "vswhere.exe");
        locatorPrints(port::pathUtf8(root_) + "\r\n");
        // Only the installer folder was created above, so the script and the tools rely on
        // testing::writeFile to make their parent folders.
        script(workingScript);
        tools_ = root_ / "Common7" / "IDE" / "CommonExtensions" / "Microsoft" / "CMake";
        touch(tools_ / "CMake" / "bin" / "cmake.exe");
        touch(tools_ / "Ninja" / "ninja.exe");
        ::SetEnvironmentVariableW(L"ProgramFiles(x86)", programFiles_.c_str());
    }

    void TearDown() override {
        restore(L"ProgramFiles(x86)", programFiles86_);
        fs::remove_all(base_);
    }

    static void touch(const fs::path& file) { testing::writeFile(file, ""); }

    void locatorPrints(const std::string& output) { testing::writeFile(installer_ / "vswhere-output.txt", output); }
    void script(const std::string& text) {
        testing::writeFile(root_ / "VC" / "Auxiliary" / "Build" / "vcvars64.bat", text);
    }

    // Gives the Failure's message, or "no failure" when the finder succeeds, so that an unexpected
    // success shows up as a text mismatch. Other exception types pass through to the test
    // framework.
    std::string failure() {
        try {
            findCompiler(collect_);
        } catch (const Failure& failure) {
            return failure.what();
        }
        return "no failure";
    }

    // Initialised while the fixture is constructed, which is before SetUp changes the variable.
    // Reading it any later would save the fake path.
    std::optional<std::wstring> programFiles86_ = variable(L"ProgramFiles(x86)");
    fs::path base_;
    fs::path programFiles_;
    fs::path installer_;
    fs::path root_;
    fs::path tools_;
    std::vector<std::string> log_;
    LineCallback collect_ = [this](const std::string& line) { log_.push_back(line); };
};

TEST_F(FindVisualStudio, CapturesTheInstallationsEnvironment) {
    const Toolchain toolchain = findCompiler(collect_);

    EXPECT_EQ(toolchain.root, root_);
    EXPECT_EQ(toolchain.cmake, tools_ / "CMake" / "bin" / "cmake.exe");
    EXPECT_EQ(toolchain.ninja, tools_ / "Ninja" / "ninja.exe");
    EXPECT_TRUE(toolchain.toolchainFile.empty());
    const EnvironmentMap& environment = toolchain.environment;
    EXPECT_EQ(valueOf(environment, L"VCToolsVersion"), L"14.38.33130");
    // Only the first equals sign separates the name from the value; the later ones belong to the
    // value.
    EXPECT_EQ(valueOf(environment, L"DM_TWO_EQUALS"), L"a=b=c");
    EXPECT_EQ(valueOf(environment, L"INCLUDE"), L"C:\\VS\\include;C:\\Kits\\include");
    EXPECT_EQ(valueOf(environment, L"DM_EMPTY"), L"");
    EXPECT_EQ(environment.count(L"NOISE"), 0u);
    // The listing holds the inherited variables too.
    EXPECT_EQ(valueOf(environment, L"ProgramFiles(x86)"), programFiles_.wstring());
    EXPECT_EQ(log_, (std::vector<std::string>{"compiler: " + port::pathUtf8(root_) + " (MSVC 14.38.33130)"}));

    std::ifstream argumentsFile(installer_ / "vswhere-args.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(argumentsFile)), std::istreambuf_iterator<char>());
    // The fake locator's record is read as raw UTF-16, two bytes to a character, which is why the
    // file is opened in binary mode and the byte count is divided.
    const std::wstring commandLine(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    EXPECT_EQ(commandLine, composeCommandLine({(installer_ / "vswhere.exe").wstring(), L"-latest", L"-products", L"*",
                                               L"-requires", L"Microsoft.VisualStudio.Component.VC.Tools.x86.x64",
                                               L"-property", L"installationPath"}));
}

TEST_F(FindVisualStudio, TakesThePathEvenWhenTheLocatorFails) {
    // Mixed and repeated line ends after the path must not become part of it, and the exit code 87
    // must not matter once a path was printed.
    locatorPrints(port::pathUtf8(root_) + "\n\r\n\n");
    testing::writeFile(installer_ / "vswhere-exit.txt", "87");
    EXPECT_EQ(findCompiler({}).root, root_);
}

TEST_F(FindVisualStudio, WithoutMessageCallbackLogsNothingAndAddsNothing) {
    // This script sets no VCToolsVersion, so the test can tell whether the finder adds the name by
    // itself.
    script("@set DM_ONLY=1\r\n");
    const Toolchain toolchain = findCompiler({});
    EXPECT_EQ(valueOf(toolchain.environment, L"DM_ONLY"), L"1");
    EXPECT_EQ(toolchain.environment.count(L"VCToolsVersion"), 0u);

    // With a callback, the missing version is looked up, and so left empty.
    const Toolchain logged = findCompiler(collect_);
    EXPECT_EQ(valueOf(logged.environment, L"VCToolsVersion"), L"");
    EXPECT_EQ(log_, (std::vector<std::string>{"compiler: " + port::pathUtf8(root_) + " (MSVC )"}));
}

TEST_F(FindVisualStudio, ReportsEachMissingPiece) {
    // This string hides the fixture's script method, hence the explicit this-> in the failing
    // script case below.
    const std::string script = "vcvars64.bat not found in " + port::pathUtf8(root_);
    struct Case {
        const char* name;
        std::function<void()> breakIt;
        std::string message;
    };
    // The order matters because nothing is repaired between cases. For example, the script is
    // already gone when the locator prints nothing, yet noCompiler is expected, as the locator's
    // output is checked first.
    const Case cases[] = {
        {"no Ninja", [&] { fs::remove(tools_ / "Ninja" / "ninja.exe"); }, noCmake},
        {"no CMake",
         [&] {
             fs::remove(tools_ / "CMake" / "bin" / "cmake.exe");
             // Ninja is put back so that CMake alone is missing; both give the same message, and
             // the case would otherwise prove nothing new.
             touch(tools_ / "Ninja" / "ninja.exe");
         },
         noCmake},
        {"failing script", [&] { this->script("@exit /b 3\r\n"); }, "vcvars64.bat failed"},
        {"no script", [&] { fs::remove(root_ / "VC" / "Auxiliary" / "Build" / "vcvars64.bat"); }, script},
        {"only line ends", [&] { locatorPrints("\r\n\r\n"); }, noCompiler},
        {"no output", [&] { locatorPrints(""); }, noCompiler},
        {"no locator", [&] { fs::remove(installer_ / "vswhere.exe"); }, notFound},
        {"empty variable", [&] { ::SetEnvironmentVariableW(L"ProgramFiles(x86)", L""); },
         "ProgramFiles(x86) is not set"},
        {"no variable", [&] { ::SetEnvironmentVariableW(L"ProgramFiles(x86)", nullptr); },
         "ProgramFiles(x86) is not set"},
    };
    // Each case breaks one more piece, from the last check to the first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.breakIt();
        EXPECT_EQ(failure(), c.message);
        // The log is not cleared between cases, so a line written by one failing search also fails
        // the cases after it.
        EXPECT_TRUE(log_.empty());
    }
}

} // namespace
} // namespace dm::builder

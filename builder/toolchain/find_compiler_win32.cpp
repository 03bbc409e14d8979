/*
 * Finds Visual Studio on Windows and takes the compiler, cmake and ninja from that one
 * installation. The steps depend on each other: vswhere.exe gives the installation folder, the
 * folder leads to vcvars64.bat, and the variables that script sets become the toolchain's
 * environment. A missing piece ends the search with a Failure that names it.
 */
#include "builder/toolchain/find_compiler.hpp"

#include "builder/failure.hpp"
#include "builder/port/environment.hpp"
#include "builder/port/text_encoding.hpp"

#include <windows.h>

namespace dm::builder {
namespace {

std::filesystem::path programFilesX86() {
    // An empty value counts as unset: it would turn the locator's path into
    // one relative to the current folder.
    std::filesystem::path value = environmentPath("ProgramFiles(x86)");
    if (value.empty()) throw Failure("ProgramFiles(x86) is not set");
    return value;
}

/// cmd.exe from the system folder, so that no cmd.exe in the current folder
/// or early on PATH is run in its place.
std::wstring commandInterpreter() {
    wchar_t folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    // On success the length excludes the terminator; when the buffer is too small it is the size
    // needed, and the buffer holds no usable path.
    if (length == 0 || length >= MAX_PATH) throw Failure("cannot start cmd.exe: the system folder is unknown");
    return (std::filesystem::path(std::wstring(folder, length)) / L"cmd.exe").wstring();
}

// Build Tools count as an installation only because of "-products *"; by default vswhere leaves
// them out. The printed path ends with a line break, which has to go before the text can serve as
// a path, and empty output means that no installation has the required component.
std::filesystem::path findInstallation(const std::filesystem::path& vswhere) {
    std::string output;
    runProcess({vswhere.wstring(), L"-latest", L"-products", L"*", L"-requires",
                L"Microsoft.VisualStudio.Component.VC.Tools.x86.x64", L"-property", L"installationPath"},
               nullptr, {}, {}, &output);
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    if (output.empty()) throw Failure("Visual Studio has no x64 C++ compiler installed (component VC.Tools.x86.x64).");
    return port::fromUtf8(output);
}

// A batch file changes only the variables of the cmd.exe that runs it, so the script and "set"
// must share one command line. The script's own output goes to nul to keep it out of the listing,
// and "&&" runs "set" only after the script succeeds, so a failure shows in the exit code. The /d
// switch keeps AutoRun commands from the registry out of the run.
EnvironmentMap captureEnvironment(const std::filesystem::path& root) {
    const std::filesystem::path script = root / L"VC" / L"Auxiliary" / L"Build" / L"vcvars64.bat";
    if (!std::filesystem::exists(script)) throw Failure("vcvars64.bat not found in " + port::pathUtf8(root));
    // With /s, cmd drops the outer pair of quotes and runs the rest as written.
    const std::wstring commandLine =
        quoteArgument(commandInterpreter()) + L" /d /s /c \"\"" + script.wstring() + L"\" >nul && set\"";
    std::string listing;
    if (runCommandLine(commandLine, nullptr, {}, {}, &listing) != 0) throw Failure("vcvars64.bat failed");
    return parseSetListing(listing);
}

Toolchain findVisualStudio(const LineCallback& log) {
    const std::filesystem::path vswhere =
        programFilesX86() / L"Microsoft Visual Studio" / L"Installer" / L"vswhere.exe";
    if (!std::filesystem::exists(vswhere)) {
        throw Failure("Visual Studio was not found. Install Visual Studio 2022 or newer (or Build Tools) with the "
                      "'Desktop development with C++' workload.");
    }
    Toolchain toolchain;
    toolchain.root = findInstallation(vswhere);
    toolchain.environment = captureEnvironment(toolchain.root);

    const std::filesystem::path tools =
        toolchain.root / L"Common7" / L"IDE" / L"CommonExtensions" / L"Microsoft" / L"CMake";
    toolchain.cmake = tools / L"CMake" / L"bin" / L"cmake.exe";
    toolchain.ninja = tools / L"Ninja" / L"ninja.exe";
    // Both paths are put together from the usual layout, and the CMake component is optional in
    // the installer, so the files may be absent.
    if (!std::filesystem::exists(toolchain.cmake) || !std::filesystem::exists(toolchain.ninja)) {
        throw Failure("CMake or Ninja missing from Visual Studio (component 'C++ CMake tools for Windows').");
    }
    if (log) {
        // The version comes from the captured variables, so it is the one that vcvars64.bat
        // selected.
        log("compiler: " + port::pathUtf8(toolchain.root) + " (MSVC " +
            port::toUtf8(toolchain.environment[L"VCToolsVersion"]) + ")");
    }
    return toolchain;
}

} // namespace

Toolchain findCompiler(const LineCallback& log) { return findVisualStudio(log); }

} // namespace dm::builder

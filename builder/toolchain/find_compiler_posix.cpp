/*
 * Finds the build tools on Linux by looking through CXX and PATH, and fails with advice at the
 * first one missing. The compiler is also run once with --version, which proves that it starts and
 * supplies the text for the log line. The resulting environment is the builder's own, with CXX
 * pointing at the chosen compiler.
 */
#include "builder/toolchain/find_compiler.hpp"

#include "builder/failure.hpp"
#include "builder/port/environment.hpp"
#include "builder/port/program_search.hpp"
#include "builder/port/text_encoding.hpp"

#include <sys/stat.h>
#include <unistd.h>

namespace dm::builder {
namespace {

// Folders usually carry the execute permission too, so access() alone would accept one; the check
// for a regular file rules that out.
bool isExecutableFile(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(file.c_str(), X_OK) == 0;
}

std::filesystem::path findCxx() {
    const std::string program = environmentPath("CXX").string();
    if (!program.empty()) {
        std::filesystem::path found;
        // A slash marks a path, as in a shell, and a name without one is searched on PATH. The
        // path is made absolute so that it still holds for a child started in another working
        // folder.
        if (program.find('/') != std::string::npos) {
            if (isExecutableFile(program)) found = std::filesystem::absolute(program);
        } else {
            found = searchProgram(program);
        }
        // A CXX that leads nowhere is an error and does not fall back to the names below, so the
        // user never gets a compiler other than the one asked for.
        if (found.empty()) throw Failure("The C++ compiler named by CXX was not found: " + program);
        return found;
    }
    for (const char* name : {"c++", "g++", "clang++"}) {
        std::filesystem::path found = searchProgram(name);
        if (!found.empty()) return found;
    }
    throw Failure("No C++ compiler was found: none of c++, g++ or clang++ is on PATH. Install g++ or clang, or set CXX.");
}

std::filesystem::path findTool(const std::string& name, const std::string& advice) {
    std::filesystem::path found = searchProgram(name);
    if (found.empty()) throw Failure(name + " was not found on PATH. " + advice);
    return found;
}

/// The first line that the compiler prints for --version.
std::string compilerVersion(const std::filesystem::path& compiler) {
    std::string output;
    const std::int32_t code = runProcess({port::fromUtf8(compiler.string()), L"--version"}, nullptr, {}, {}, &output);
    if (code != 0) {
        throw Failure("The C++ compiler " + compiler.string() + " does not work: --version gave exit code " +
                      std::to_string(code));
    }
    // Without a line feed, find gives npos and substr keeps the whole output.
    std::string line = output.substr(0, output.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace

Toolchain findCompiler(const LineCallback& log) {
    Toolchain toolchain;
    toolchain.root = findCxx();
    toolchain.cmake = findTool("cmake", "Install CMake 3.25 or newer.");
    toolchain.ninja = findTool("ninja", "Install Ninja (package ninja-build).");
    const std::string version = compilerVersion(toolchain.root);
    toolchain.environment = currentEnvironment();
    // Replaces an inherited value, so a bare name such as my-cxx becomes the full path that was
    // found.
    toolchain.environment[L"CXX"] = port::fromUtf8(toolchain.root.string());
    if (log) log("compiler: " + toolchain.root.string() + " (" + version + ")");
    return toolchain;
}

} // namespace dm::builder

/*
 * Runs one build for the console and turns its outcome into an exit code: the parser's own code
 * for a refused command line, 0 for success, 1 for a failed build. In progress mode the output
 * carries progress lines in place of the log.
 */
#include "console/console_builder.hpp"

#include <cstdio>

namespace dm::console {
namespace {

// A value of 0.5 while compiling gives "progress 0.500 Compiling the game" and a line end.
std::string progressLine(double value, builder::Step step) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "progress %.3f ", value);
    return buffer + std::string(builder::stepTitle(step)) + "\n";
}

} // namespace

int runConsoleBuilder(const std::vector<Argument>& arguments, std::ostream& out, std::ostream& err) {
    const CommandLine line = parseCommandLine(arguments);
    if (!line.accepted) {
        err << line.errorText << std::flush;
        return line.exitCode;
    }

    // Progress arrives as a bare number, so the latest step is kept here to name it; the callbacks
    // hold it by reference.
    builder::Step lastStep = builder::Step::validate;
    builder::Callbacks callbacks;
    callbacks.onStep = [&](builder::Step step) { lastStep = step; };
    if (line.progressMode) {
        callbacks.onProgress = [&](double value) { out << progressLine(value, lastStep) << std::flush; };
    } else {
        // Flushed per line so that a calling program sees the compiler's output as it comes.
        callbacks.onLog = [&](const std::string& text) { out << text << '\n' << std::flush; };
    }

    const builder::Result result = builder::build(line.request, callbacks);
    if (result.ok) {
        out << "ok\n" << std::flush;
        return 0;
    }
    err << "build failed: " << result.error << '\n' << std::flush;
    return 1;
}

} // namespace dm::console

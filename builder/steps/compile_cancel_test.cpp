// Cancelling during compile: the real configure and compile steps run CMake
// and Ninja on the stand-in kit, whose build holds a step that sleeps; the
// cancel must end CMake, Ninja and that step, and the run must come back as
// cancelled soon after.
#include "builder/pipeline.hpp"
#include "builder/steps/steps.hpp"
#include "builder/toolchain/find_compiler.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

/// Processes whose command line holds `needle` (arguments joined by spaces).
int processesRunning(const std::string& needle) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string line(std::istreambuf_iterator<char>(in), {});
        for (char& c : line) c = c == '\0' ? ' ' : c;
        if (line.find(needle) != std::string::npos) ++count;
    }
    return count;
}

/// Processes holding `needle` once the ones just killed had time to go: a
/// killed process leaves /proc only when the kernel has run its exit, which
/// on a loaded machine can come a little after the kill.
int processesLeft(const std::string& needle) {
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    int count = processesRunning(needle);
    while (count != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(20ms);
        count = processesRunning(needle);
    }
    return count;
}

TEST(CompileCancel, EndsCMakeNinjaAndTheirChildren) {
    const testing::TempFolder temp;
    setenv("XDG_CACHE_HOME", (temp / "cache").c_str(), 1);
    std::atomic<bool> cancel{false};
    Request request;
    request.outputFolder = temp / "out";
    request.cancel = &cancel;
    Callbacks callbacks;
    std::chrono::steady_clock::time_point cancelledAt;
    callbacks.onStep = [&](Step step) {
        if (step != Step::compile) return;
        std::thread([&] {
            std::this_thread::sleep_for(3s);
            cancelledAt = std::chrono::steady_clock::now();
            cancel = true;
        }).detach();
    };

    StepBodies bodies = standardStepBodies();
    for (Step step : {Step::validate, Step::toolchain, Step::disc, Step::identity, Step::extract, Step::recompile}) {
        bodies[static_cast<std::size_t>(step)] = [](RunContext&) {};
    }
    bodies[static_cast<std::size_t>(Step::recompile)] = [&](RunContext& run) {
        testing::writeFile(run.generatedFolder() / "dispatch.cpp", "// stand-in\n");
        run.kitFolder = DM_STANDIN_KIT;
        run.toolchain = findCompiler(run.logCallback());
        run.toolchain.environment[L"DM_STANDIN_SLOW"] = L"97";
    };
    const Result result = runPipeline(request, callbacks, bodies);
    const auto returned = std::chrono::steady_clock::now();
    unsetenv("XDG_CACHE_HOME");

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.error, "cancelled");
    EXPECT_EQ(result.step, Step::compile);
    EXPECT_LT(returned - cancelledAt, 5s);
    EXPECT_EQ(processesLeft("-E sleep 97"), 0);
}

} // namespace
} // namespace dm::builder

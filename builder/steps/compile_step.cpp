#include "builder/failure.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/build_folder.hpp"
#include "builder/steps/steps.hpp"

namespace dm::builder {

void compileStep(RunContext& run) {
    // The build log turns Ninja's "[n/m]" counters in these lines into progress.
    const auto arguments = compileArguments(run.toolchain, run.buildFolder);
    if (runProcess(arguments, &run.toolchain.environment, run.buildFolder, run.logCallback(), nullptr) != 0) {
        throw Failure("compilation failed (see builder.log)");
    }
}

} // namespace dm::builder

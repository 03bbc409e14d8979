#include "builder/failure.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/toolchain/find_compiler.hpp"

namespace dm::builder {

void toolchainStep(RunContext& run) {
    if (run.request.portableCompiler) {
        // The download and set-up of the portable compiler have not been built;
        // say so instead of quietly using the installed one.
        throw Failure("the portable compiler is not built yet");
    }
    run.toolchain = findCompiler(run.logCallback());
}

} // namespace dm::builder

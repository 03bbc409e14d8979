/*
 * Fills run.toolchain from the portable compiler, which is given the work folder, or, when the
 * request does not ask for it, from an installed one.
 */
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/toolchain/find_compiler.hpp"
#include "builder/toolchain/portable_compiler.hpp"

namespace dm::builder {

void toolchainStep(RunContext& run) {
    if (run.request.portableCompiler) {
        run.toolchain = portableToolchain(run.logCallback(), run.workFolder);
        return;
    }
    run.toolchain = findCompiler(run.logCallback());
}

} // namespace dm::builder

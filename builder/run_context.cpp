/*
 * Sets up the state that one run shares between its steps and moves the run from one step to the
 * next.
 */
#include "builder/run_context.hpp"

#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"

namespace dm::builder {

RunContext::RunContext(const Request& request, const Callbacks& callbacks)
    : request(request), callbacks(callbacks), progress(callbacks.onProgress),
      buildLog(callbacks, currentStep, progress) {}

void RunContext::enterStep(Step step) {
    // Checked before anything changes, so a cancelled run keeps the step it was in as the current
    // one.
    if (cancelRequested()) throw Failure("cancelled");
    currentStep = step;
    log(std::string("== ") + stepName(step));
    if (callbacks.onStep) callbacks.onStep(step);
    progress.apply(stepProgress(step));
}

} // namespace dm::builder

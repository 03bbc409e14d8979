#include "builder/pipeline.hpp"

#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/steps/step_table.hpp"

#include <exception>

namespace dm::builder {
namespace {

void makeAbsolute(std::filesystem::path& path) {
    if (!path.empty()) path = std::filesystem::absolute(path);
}

void prepare(RunContext& run) {
    Request& request = run.request;
    makeAbsolute(request.discPath);
    makeAbsolute(request.outputFolder);
    makeAbsolute(request.kitFolder);
    makeAbsolute(request.translatorPath);
    makeAbsolute(request.chdmanPath);
    run.outputFolder = request.outputFolder;
    run.workFolder = run.outputFolder / ".dm-build";
}

void fail(RunContext& run, Result& result, const std::exception& failure) {
    result.cancelled = cancelRequested();
    result.error = result.cancelled ? "cancelled" : failure.what();
    result.step = run.currentStep;
    run.log("error: " + result.error);
}

/// Clears the published cancel flag however the run ends.
struct ActiveCancelScope {
    explicit ActiveCancelScope(const std::atomic<bool>* flag) { setActiveCancelFlag(flag); }
    ~ActiveCancelScope() { setActiveCancelFlag(nullptr); }
    ActiveCancelScope(const ActiveCancelScope&) = delete;
    ActiveCancelScope& operator=(const ActiveCancelScope&) = delete;
};

} // namespace

Result runPipeline(const Request& request, const Callbacks& callbacks, const StepBodies& bodies) {
    prepareCompileProgress();
    Result result;
    RunContext run(request, callbacks);
    {
        ActiveCancelScope cancelScope(request.cancel);
        try {
            prepare(run);
            for (std::size_t index = 0; index < bodies.size(); ++index) {
                const auto step = static_cast<Step>(index);
                run.enterStep(step);
                bodies[index](run);
                result.installedExe = run.installedExe;
            }
            run.enterStep(Step::done);
            run.log("installed: " + port::pathUtf8(run.installedExe));
            result.ok = true;
            result.step = Step::done;
        } catch (const std::exception& failure) {
            fail(run, result, failure);
        }
    }
    run.buildLog.close();
    return result;
}

StepBodies standardStepBodies() {
    StepBodies bodies;
    for (std::size_t index = 0; index < bodies.size(); ++index) bodies[index] = stepTable()[index].body;
    return bodies;
}

Result build(const Request& request, const Callbacks& callbacks) {
    return runPipeline(request, callbacks, standardStepBodies());
}

} // namespace dm::builder

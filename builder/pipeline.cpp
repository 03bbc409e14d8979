#include "builder/pipeline.hpp"

#include "builder/active_cancel.hpp"
#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/steps/step_table.hpp"

#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>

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

/// The file a failure could not write for want of space: NoSpaceLeft from the
/// builder's own writes, or a file-system call (creating a folder, say) that
/// met a full disk.
std::optional<std::string> noSpaceMessage(const std::exception& failure) {
    if (dynamic_cast<const NoSpaceLeft*>(&failure)) return std::string(failure.what());
    const auto* fileSystem = dynamic_cast<const std::filesystem::filesystem_error*>(&failure);
    if (fileSystem && meansNoSpace(fileSystem->code())) return NoSpaceLeft(fileSystem->path1()).what();
    return std::nullopt;
}

/// After a full disk, the stage and the copy of the disc (as large as the
/// disc) are given back: every run makes both again from the start, and the
/// player's installation and files never live only there.
void giveBackSpace(RunContext& run) {
    if (run.workFolder.empty()) return;
    for (const std::filesystem::path& folder : {run.stageFolder(), run.discFolder()}) {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
        if (error) run.log("cannot remove " + port::pathUtf8(folder) + ": " + error.message());
    }
}

void fail(RunContext& run, Result& result, const std::exception& failure) {
    result.cancelled = cancelRequested();
    const std::optional<std::string> noSpace = noSpaceMessage(failure);
    result.error = result.cancelled ? "cancelled" : noSpace.value_or(failure.what());
    result.step = run.currentStep;
    run.log("error: " + result.error);
    if (noSpace) giveBackSpace(run);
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

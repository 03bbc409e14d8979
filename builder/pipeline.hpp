#pragma once

#include "builder/build.hpp"
#include "builder/run_context.hpp"

#include <array>
#include <functional>

namespace dm::builder {

/// The work of one step; the driver enters the step before calling it.
using StepBody = std::function<void(RunContext&)>;

/// One body per step from validate to install; done belongs to the driver.
using StepBodies = std::array<StepBody, static_cast<std::size_t>(Step::done)>;

/// The bodies that build() runs.
StepBodies standardStepBodies();

/// The driver: prepares the run, runs the steps in order and turns any failure
/// into the Result. Tests hand it stand-in bodies to run the real spine.
Result runPipeline(const Request& request, const Callbacks& callbacks, const StepBodies& bodies);

/// The validate step: disc image checks, work folder and builder.log, kit and
/// translator.
void validateStep(RunContext& run);

/// The toolchain step: the compiler that builds the kit.
void toolchainStep(RunContext& run);

/// The disc step: the image staged as disc.gdi and its tracks in the disc
/// folder, copied (GDI) or converted by chdman (CHD).
void discStep(RunContext& run);

/// The identity step: the boot file read, hashed, logged and checked against
/// the supported edition.
void identityStep(RunContext& run);

/// The extract step: every file of the disc and its index into the stage.
void extractStep(RunContext& run);

/// The recompile step: the boot file through the translator into the generated
/// folder, skipped while that folder was made from the same boot file.
void recompileStep(RunContext& run);

} // namespace dm::builder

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

} // namespace dm::builder

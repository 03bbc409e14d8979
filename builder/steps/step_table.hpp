#pragma once

#include "builder/build.hpp"

#include <array>

namespace dm::builder {

struct RunContext;

/// Everything the builder knows of one step: what the log, the console and the
/// progress rule show for it, and the work it does.
struct StepDefinition {
    Step step;
    const char* name;               ///< the log name, after "== "
    const char* title;              ///< the console's progress title
    double start;                   ///< the progress fraction at which it starts
    bool followsCompilerCounters;   ///< its output lines move the progress (Ninja's "[n/m]")
    void (*body)(RunContext& run);  ///< the work; none for done, which belongs to the driver
};

inline constexpr std::size_t kStepCount = 12;

/// Every step, in the order the pipeline runs them.
const std::array<StepDefinition, kStepCount>& stepTable();

/// The row of `step`; values outside the table give done's row.
const StepDefinition& stepDefinition(Step step);

} // namespace dm::builder

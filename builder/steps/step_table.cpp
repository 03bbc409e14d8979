/*
 * Holds the pipeline's steps as one constant table and answers lookups of name, title and progress
 * from it. The value of a Step is the index of its row, which the compile-time check below
 * enforces.
 */
#include "builder/steps/step_table.hpp"

#include "builder/steps/steps.hpp"

namespace dm::builder {
namespace {

// Each start is also where the previous step's share of the progress ends: compile covers 0.38 to
// 0.92, the largest part.
constexpr std::array<StepDefinition, kStepCount> steps{{
    {Step::validate, "validate", "Checking the inputs", 0.00, false, validateStep},
    {Step::toolchain, "toolchain", "Finding the compiler", 0.02, false, toolchainStep},
    {Step::disc, "disc", "Reading the disc", 0.05, false, discStep},
    {Step::identity, "identity", "Checking the game edition", 0.10, false, identityStep},
    {Step::extract, "extract", "Extracting the game files", 0.12, false, extractStep},
    {Step::recompile, "recompile", "Translating the game to C++", 0.22, false, recompileStep},
    {Step::configure, "configure", "Preparing the build", 0.34, false, configureStep},
    {Step::compile, "compile", "Compiling the game", 0.38, true, compileStep},
    {Step::package, "package", "Packaging", 0.92, false, packageStep},
    {Step::verify, "verify", "Testing the game", 0.93, false, verifyStep},
    {Step::install, "install", "Installing", 0.97, false, installStep},
    {Step::done, "done", "Done", 1.00, false, nullptr},
}};

// A missing last row fails too: std::array fills it with zeros, so its step would be 0 at index
// 11.
static_assert([] {
    for (std::size_t index = 0; index < steps.size(); ++index) {
        if (static_cast<std::size_t>(steps[index].step) != index) return false;
    }
    return true;
}(), "the step table lists every step once, in value order");

} // namespace

const std::array<StepDefinition, kStepCount>& stepTable() { return steps; }

const StepDefinition& stepDefinition(Step step) {
    const auto index = static_cast<std::int32_t>(step);
    // The signed copy lets negative values be caught. done, at 11, lies above install and so gets
    // the last row, which is its own.
    if (index < 0 || index > static_cast<std::int32_t>(Step::install)) return steps.back();
    return steps[static_cast<std::size_t>(index)];
}

const char* stepName(Step step) { return stepDefinition(step).name; }

const char* stepTitle(Step step) { return stepDefinition(step).title; }

double stepProgress(Step step) { return stepDefinition(step).start; }

} // namespace dm::builder

#include "builder/build.hpp"

#include <array>

namespace dm::builder {
namespace {

struct StepInfo {
    const char* name;
    double start;
};

constexpr std::array<StepInfo, 12> steps{{
    {"validate", 0.00},
    {"toolchain", 0.02},
    {"disc", 0.05},
    {"identity", 0.10},
    {"extract", 0.12},
    {"recompile", 0.22},
    {"configure", 0.34},
    {"compile", 0.38},
    {"package", 0.92},
    {"verify", 0.93},
    {"install", 0.97},
    {"done", 1.00},
}};

const StepInfo& info(Step step) {
    const auto index = static_cast<std::int32_t>(step);
    if (index < 0 || index > static_cast<std::int32_t>(Step::install)) return steps.back();
    return steps[static_cast<std::size_t>(index)];
}

} // namespace

const char* stepName(Step step) { return info(step).name; }

double stepProgress(Step step) { return info(step).start; }

} // namespace dm::builder

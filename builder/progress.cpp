#include "builder/progress.hpp"

#include "builder/build.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace dm::builder {
namespace {

const std::regex& counterExpression() {
    static const std::regex expression(R"(^\[(\d+)/(\d+)\])", std::regex::ECMAScript);
    return expression;
}

} // namespace

void Progress::apply(double candidate) {
    if (std::isnan(candidate)) return;
    if (candidate <= current_ && candidate < 1.0) return;
    current_ = std::min(candidate, 1.0);
    if (onProgress_) onProgress_(current_);
}

void prepareCompileProgress() { counterExpression(); }

bool compileProgressCandidate(const std::string& line, double& candidate) {
    if (line.empty() || line.front() != '[') return false;
    std::smatch match;
    if (!std::regex_search(line, match, counterExpression())) return false;
    // strtod, not stod: a counter too long for a double must not end the build.
    const double finished = std::strtod(match.str(1).c_str(), nullptr);
    const double total = std::strtod(match.str(2).c_str(), nullptr);
    // Compiling fills the span from its own start to the next step's.
    const double start = stepProgress(Step::compile);
    const double span = stepProgress(Step::package) - start;
    candidate = start + span * finished / std::max(total, 1.0);
    return true;
}

} // namespace dm::builder

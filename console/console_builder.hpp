#pragma once

#include "console/command_line.hpp"

#include <ostream>
#include <vector>

namespace dm::console {

/// The whole console builder after its entry point: reads the arguments, runs
/// the pipeline once with its output on the given streams, returns the exit code.
int runConsoleBuilder(const std::vector<Argument>& arguments, std::ostream& out, std::ostream& err);

} // namespace dm::console

#pragma once

#include <string>

// The platform half of the runner tests' child program.
namespace dm::testing {

/// Writes bytes unchanged (no text-mode line ends) to standard output or error.
void writeOut(const std::string& bytes);
void writeErr(const std::string& bytes);

/// Prints every variable of the process environment, one "name=value" a line.
void printEnvironment();

/// Starts this program again as "sleep <milliseconds>", sharing our standard
/// handles, and returns its process id.
unsigned long startSleeper(const char* self, int milliseconds);

/// The same, but the sleeper gets none of our standard handles, so it does
/// not keep our output pipe open.
unsigned long startDetachedSleeper(const char* self, int milliseconds);

} // namespace dm::testing

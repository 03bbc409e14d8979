#pragma once

#include <filesystem>
#include <string>

// Platform helpers of the tests: the helper programs that CMake builds beside
// them, processes and variables.
namespace dm::testing {

/// A helper program in the running test program's folder, by its name
/// without the system's suffix.
std::filesystem::path helperProgram(const std::string& name);

/// True once the process with that id has ended (waits up to two seconds for
/// it to go, so that a process being torn down is not counted as alive).
bool processEnded(unsigned long pid);

/// True for the variables that the system itself gives every process, even
/// one started with an empty environment (Wine adds its own).
bool systemVariable(const std::string& name);

/// Sets an environment variable of the test process, or removes it when
/// `value` is null.
void setVariable(const std::string& name, const char* value);

} // namespace dm::testing

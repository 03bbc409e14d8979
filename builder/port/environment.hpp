#pragma once

#include <filesystem>
#include <string>

namespace dm::builder {

/// The value of an environment variable as a path, read whole however long;
/// empty when it is unset or empty. Read through the system (on Windows not
/// the C library's copy, which misses later changes).
std::filesystem::path environmentPath(const std::string& name);

} // namespace dm::builder

#pragma once

#include <filesystem>
#include <string>

namespace dm::builder {

/// Locates an outside program: the explicit path if not empty (unchecked),
/// else the environment variable's value if set, else `fileName` beside
/// this program, else the system's program search. Empty when not found.
std::filesystem::path findTool(const std::filesystem::path& explicitPath, const std::string& variable,
                               const std::filesystem::path& fileName);

} // namespace dm::builder

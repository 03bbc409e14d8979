#pragma once

#include <filesystem>

namespace dm::builder {

/// The system's search for a program by file name (on Windows its default
/// order, which ends with PATH; elsewhere the folders of PATH). Returns the
/// full path of the first hit, or an empty path.
std::filesystem::path searchProgram(const std::filesystem::path& fileName);

} // namespace dm::builder

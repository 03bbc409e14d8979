#pragma once

#include <filesystem>

namespace dm::builder {

/// The folder that holds the running program: its module file name without
/// the last element. Empty if the system cannot tell.
std::filesystem::path exeFolder();

} // namespace dm::builder

#pragma once

#include <filesystem>
#include <system_error>

namespace dm::port {

/// Renames the folder `from` to `to`, which must not exist, and returns the
/// system's own error when it cannot. On Windows through MoveFileExW, whose
/// error names the cause (a folder held open by another program is a sharing
/// violation); the standard library's rename reports every such failure as an
/// input/output error.
std::error_code renameFolder(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace dm::port

#pragma once

#include <filesystem>

namespace dm::builder {

/// Copies a .gdi table as disc.gdi and the track files it names into
/// `discFolder` (created if missing), overwriting files there. Throws
/// Failure "invalid GDI: <path>", "truncated GDI" or "missing track:
/// <name>", or the file-system error of a failed folder creation or copy.
void stageGdi(const std::filesystem::path& gdiPath, const std::filesystem::path& discFolder);

} // namespace dm::builder

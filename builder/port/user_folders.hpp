#pragma once

#include <filesystem>
#include <string>

namespace dm::builder {

/// The per-user folder under which this system keeps its caches (build
/// folders, the portable compiler): LOCALAPPDATA on Windows; on Linux
/// XDG_CACHE_HOME, else HOME followed by ".cache". Empty when the variables it
/// reads are unset or empty.
std::filesystem::path userCacheRoot();

/// The failure line for an empty userCacheRoot: "LOCALAPPDATA is not set" on
/// Windows, "HOME is not set" on Linux.
std::string userCacheRootMissing();

} // namespace dm::builder

/*
 * Takes the cache root from LOCALAPPDATA alone, with no second variable to try.
 */
#include "builder/port/user_folders.hpp"

#include "builder/port/environment.hpp"

namespace dm::builder {

std::filesystem::path userCacheRoot() { return environmentPath("LOCALAPPDATA"); }

std::string userCacheRootMissing() { return "LOCALAPPDATA is not set"; }

} // namespace dm::builder

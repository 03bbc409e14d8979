/*
 * Takes the cache root from the environment, with XDG_CACHE_HOME winning over HOME.
 */
#include "builder/port/user_folders.hpp"

#include "builder/port/environment.hpp"

namespace dm::builder {

std::filesystem::path userCacheRoot() {
    if (auto cache = environmentPath("XDG_CACHE_HOME"); !cache.empty()) return cache;
    if (auto home = environmentPath("HOME"); !home.empty()) return home / ".cache";
    return {};
}

// HOME is the last variable tried, so it is the one named.
std::string userCacheRootMissing() { return "HOME is not set"; }

} // namespace dm::builder

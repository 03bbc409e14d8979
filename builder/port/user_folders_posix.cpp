#include "builder/port/user_folders.hpp"

#include <cstdlib>

namespace dm::builder {
namespace {

std::filesystem::path variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::filesystem::path(value) : std::filesystem::path();
}

} // namespace

std::filesystem::path userCacheRoot() {
    if (auto cache = variable("XDG_CACHE_HOME"); !cache.empty()) return cache;
    if (auto home = variable("HOME"); !home.empty()) return home / ".cache";
    return {};
}

std::string userCacheRootMissing() { return "HOME is not set"; }

} // namespace dm::builder

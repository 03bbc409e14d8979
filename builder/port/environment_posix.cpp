/*
 * Reads an environment variable with getenv and gives an empty path for both unset and empty
 * values.
 */
#include "builder/port/environment.hpp"

#include <cstdlib>

namespace dm::builder {

std::filesystem::path environmentPath(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return {};
    return std::filesystem::path(value);
}

} // namespace dm::builder

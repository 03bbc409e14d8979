/*
 * Tries the possible places for a program in a fixed order and returns the first hit. Only the
 * file beside the program is tested for existence here; a path from the caller or the environment
 * is returned as it stands, so a wrong one does not fall through to the later places.
 */
#include "builder/disc/find_tool.hpp"

#include "builder/port/environment.hpp"
#include "builder/port/exe_folder.hpp"
#include "builder/port/program_search.hpp"

namespace dm::builder {

std::filesystem::path findTool(const std::filesystem::path& explicitPath, const std::string& variable,
                               const std::filesystem::path& fileName) {
    if (!explicitPath.empty()) return explicitPath;
    if (!variable.empty()) {
        auto fromEnvironment = environmentPath(variable);
        if (!fromEnvironment.empty()) return fromEnvironment;
    }
    const auto folder = exeFolder();
    if (!folder.empty()) {
        const auto beside = folder / fileName;
        if (std::filesystem::exists(beside)) return beside;
    }
    return searchProgram(fileName);
}

} // namespace dm::builder

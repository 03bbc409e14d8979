/*
 * Turns the arguments into a build request in one pass from left to right. Each argument is tried
 * first as an option that takes a value, which then consumes the argument after it, and otherwise
 * as a switch. The first argument that fits neither ends the pass with a refusal. The required
 * paths are checked only after the pass, so options may come in any order.
 */
#include "console/command_line.hpp"

#include <array>
#include <string_view>

namespace dm::console {
namespace {

using builder::Request;
using builder::SavesLocation;

constexpr std::string_view longUsage =
    "usage: dm-builder --disc DISC.(gdi|chd) --out FOLDER [--saves-portatil | --saves-documentos]\n"
    "                  [--compilador-portatil] [--progresso-launcher] [--kit DIR] [--recomp EXE] [--chdman EXE]\n";
constexpr std::string_view shortUsage = "usage: dm-builder --disc DISC.(gdi|chd) --out FOLDER\n";

// Points into the given request, so the caller can store the value without knowing the option;
// null means the option takes no value.
std::filesystem::path* valueTarget(std::string_view option, Request& request) {
    if (option == "--disc") return &request.discPath;
    if (option == "--out") return &request.outputFolder;
    if (option == "--kit") return &request.kitFolder;
    if (option == "--recomp") return &request.translatorPath;
    if (option == "--chdman") return &request.chdmanPath;
    return nullptr;
}

// Both saves switches write the same field, so the later one wins. An unknown option returns false
// and leaves the line untouched.
bool applySwitch(std::string_view option, CommandLine& line) {
    if (option == "--saves-portatil") line.request.saves = SavesLocation::installation;
    else if (option == "--saves-documentos" || option == "--documentos") line.request.saves = SavesLocation::documents;
    else if (option == "--compilador-portatil") line.request.portableCompiler = true;
    else if (option == "--progresso-launcher") line.progressMode = true;
    else return false;
    return true;
}

// Starts from a fresh CommandLine, so nothing parsed before the error is handed out and accepted
// stays false.
CommandLine refuse(std::string text) {
    CommandLine line;
    line.exitCode = 2;
    line.errorText = std::move(text);
    return line;
}

} // namespace

CommandLine parseCommandLine(const std::vector<Argument>& arguments) {
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& option = arguments[i].text;
        if (std::filesystem::path* target = valueTarget(option, line.request)) {
            // Keeps the ++i below within the list: in "--out o --disc" the last option sits at
            // index 2 of 3 and has no value to take.
            if (i + 1 == arguments.size()) return refuse("missing value for " + option + "\n");
            *target = arguments[++i].path;
        } else if (!applySwitch(option, line)) {
            return refuse(std::string(longUsage));
        }
    }
    // An empty value, as in --disc "", counts as missing too.
    if (line.request.discPath.empty() || line.request.outputFolder.empty()) return refuse(std::string(shortUsage));
    line.request.cancel = nullptr;
    line.accepted = true;
    return line;
}

} // namespace dm::console

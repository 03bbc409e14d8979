/*
 * Reads the argument list in one pass from left to right, trying the two flags first and then the
 * options that take the argument after them.
 */
#include "gui/command_line.hpp"

namespace dm::gui {

CommandLineOptions parseArguments(const std::vector<std::wstring>& arguments) {
    CommandLineOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::wstring& argument = arguments[i];
        if (argument == L"--portatil") {
            options.portableSaves = true;
        } else if (argument == L"--auto") {
            options.automatic = true;
        } else if (i + 1 < arguments.size()) {
            std::optional<std::wstring>* target = argument == L"--idioma" ? &options.language
                                                  : argument == L"--disc" ? &options.disc
                                                  : argument == L"--out"  ? &options.folder
                                                                          : nullptr;
            // Stepping past the value keeps it from being read as an option: "--disc --auto" sets
            // disc to "--auto" and leaves automatic false.
            if (target) *target = arguments[++i];
        }
    }
    return options;
}

} // namespace dm::gui

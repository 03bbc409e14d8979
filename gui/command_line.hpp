#pragma once

#include <optional>
#include <string>
#include <vector>

namespace dm::gui {

/// The window builder's options; anything else on the command line is ignored.
struct CommandLineOptions {
    std::optional<std::wstring> language; ///< "--idioma VALUE", for this run only
    std::optional<std::wstring> disc;     ///< "--disc VALUE"
    std::optional<std::wstring> folder;   ///< "--out VALUE"
    bool portableSaves = false;           ///< "--portatil"
    bool automatic = false;               ///< "--auto"
};

/// Reads the arguments after the program's name. Matches are exact; a later
/// option replaces an earlier one; a value option in last place is ignored.
CommandLineOptions parseArguments(const std::vector<std::wstring>& arguments);

} // namespace dm::gui

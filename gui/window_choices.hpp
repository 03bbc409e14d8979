#pragma once

#include "gui/command_line.hpp"
#include "gui/settings_file.hpp"

#include <string>

namespace dm::gui {

/// The four input fields of the window that the settings file remembers.
struct WindowChoices {
    std::wstring disc;
    std::wstring folder;
    bool portableSaves = false;
    bool portableCompiler = false;
    bool operator==(const WindowChoices&) const = default;
};

/// The fields at start: command-line values first, then the saved ones, then
/// the defaults (an empty disc, `defaultFolder`, saves in Documents, and the
/// portable compiler exactly when Visual Studio is absent).
WindowChoices startChoices(const SettingsMap& saved, const CommandLineOptions& options, bool visualStudioPresent,
                           const std::wstring& defaultFolder);

/// Writes the fields of a build that is starting into the loaded settings;
/// every other entry is kept as it was.
void recordChoices(SettingsMap& settings, const WindowChoices& choices);

} // namespace dm::gui

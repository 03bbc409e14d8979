#pragma once

#include "gui/command_line.hpp"
#include "gui/settings_file.hpp"

#include <filesystem>
#include <string>

// What the window builder asks of Windows beyond its window.
namespace dm::gui {

/// recompiler.ini in DuskmereRecomp under LOCALAPPDATA; empty when that is unset.
std::filesystem::path settingsPath();

inline SettingsMap loadSettings() { return loadSettingsFrom(settingsPath()); }
inline void saveSettings(const SettingsMap& settings) { saveSettingsTo(settingsPath(), settings); }

/// The process's own command line, split by the Windows rules, without the
/// program's name.
CommandLineOptions parseCommandLine();

/// The user's default interface language identifier.
unsigned short displayLanguageId();

/// The user's profile folder with Jogos appended; empty when the profile
/// folder is unknown.
std::wstring defaultInstallFolder();

/// Whether the Visual Studio locator lies where its installer puts it. The
/// locator is not started.
bool visualStudioPresent();

/// Whether the path names something (a folder, a file, or a link to either).
/// A path that cannot be examined counts as absent.
bool pathExists(const std::wstring& path);

} // namespace dm::gui

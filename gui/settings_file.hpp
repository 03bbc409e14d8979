#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace dm::gui {

/// The window's remembered choices, by key (case-sensitive, code-unit order).
using SettingsMap = std::map<std::wstring, std::wstring>;

/// Reads "key=value" lines, one byte per character. A carriage return before
/// the line feed is dropped, a line without '=' is skipped, the value is all
/// after the first '=', and a later line replaces an earlier one.
SettingsMap parseSettings(std::string_view bytes);

/// The file's bytes: one "key=value" line per entry in key order, each ended
/// by a carriage return and a line feed. An entry that one byte per character
/// cannot hold (a character above U+00FF, or a line break) is left out, so
/// that the rest stays readable; the next start then uses that entry's default.
std::string formatSettings(const SettingsMap& settings);

/// The map in the file, or an empty map when the path is empty or the file
/// cannot be read.
SettingsMap loadSettingsFrom(const std::filesystem::path& file);

/// Creates the file's folder (errors ignored) and replaces the file's
/// contents; an empty path or a file that cannot be opened writes nothing.
void saveSettingsTo(const std::filesystem::path& file, const SettingsMap& settings);

} // namespace dm::gui

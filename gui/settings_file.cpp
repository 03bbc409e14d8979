/*
 * Turns the settings map into lines of one byte per character and back, and moves those bytes to
 * and from disk. Loading runs the file through parseSettings; saving runs the map through
 * formatSettings, which must drop unstorable entries before appendNarrow cuts each character down
 * to a byte. A file that cannot be opened gives an empty map or writes nothing, with no error
 * reported.
 */
#include "gui/settings_file.hpp"

#include <fstream>
#include <iterator>

namespace dm::gui {
namespace {

std::wstring widen(std::string_view bytes) {
    std::wstring wide;
    wide.reserve(bytes.size());
    // The step through unsigned char stops sign extension: byte 0xE3 must become U+00E3, not
    // 0xFFE3.
    for (const char c : bytes) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

bool storable(const std::wstring& text) {
    for (const wchar_t c : text) {
        if (static_cast<unsigned long>(c) > 0xFF || c == L'\n' || c == L'\r') return false;
    }
    return true;
}

void appendNarrow(std::string& out, const std::wstring& text) {
    for (const wchar_t c : text) out += static_cast<char>(static_cast<unsigned char>(c));
}

} // namespace

SettingsMap parseSettings(std::string_view bytes) {
    SettingsMap settings;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        // Without a line feed the line was the whole rest, so an empty view ends the loop.
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        settings[widen(line.substr(0, equals))] = widen(line.substr(equals + 1));
    }
    return settings;
}

std::string formatSettings(const SettingsMap& settings) {
    std::string out;
    for (const auto& [key, value] : settings) {
        if (!storable(key) || !storable(value)) continue;
        appendNarrow(out, key);
        out += '=';
        appendNarrow(out, value);
        out += "\r\n";
    }
    return out;
}

SettingsMap loadSettingsFrom(const std::filesystem::path& file) {
    if (file.empty()) return {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseSettings(bytes);
}

void saveSettingsTo(const std::filesystem::path& file, const SettingsMap& settings) {
    if (file.empty()) return;
    // An error here needs no handling: if the folder is still missing, opening the file fails
    // next.
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << formatSettings(settings);
}

} // namespace dm::gui

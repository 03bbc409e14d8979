/*
 * Converts between the settings map and the window's choices. startChoices settles each value by
 * precedence, and recordChoices writes the same four keys back, leaving other entries in the map
 * untouched.
 */
#include "gui/window_choices.hpp"

namespace dm::gui {
namespace {

// Null means that the key is absent, which differs from a saved empty value: an empty folder is
// kept and does not fall back to the default. The pointer refers into the map.
const std::wstring* find(const SettingsMap& settings, const wchar_t* key) {
    const auto found = settings.find(key);
    return found == settings.end() ? nullptr : &found->second;
}

} // namespace

WindowChoices startChoices(const SettingsMap& saved, const CommandLineOptions& options, bool visualStudioPresent,
                           const std::wstring& defaultFolder) {
    WindowChoices choices;
    const std::wstring* disc = find(saved, L"disc");
    const std::wstring* folder = find(saved, L"folder");
    const std::wstring* portable = find(saved, L"portable");
    const std::wstring* compiler = find(saved, L"compiler");
    choices.disc = options.disc ? *options.disc : disc ? *disc : std::wstring();
    choices.folder = options.folder ? *options.folder : folder ? *folder : defaultFolder;
    choices.portableSaves = options.portableSaves || (portable && *portable == L"1");
    // A saved value decides alone, and anything but "1" means off.
    choices.portableCompiler = compiler ? *compiler == L"1" : !visualStudioPresent;
    return choices;
}

void recordChoices(SettingsMap& settings, const WindowChoices& choices) {
    settings[L"disc"] = choices.disc;
    settings[L"folder"] = choices.folder;
    settings[L"portable"] = choices.portableSaves ? L"1" : L"0";
    settings[L"compiler"] = choices.portableCompiler ? L"1" : L"0";
}

} // namespace dm::gui

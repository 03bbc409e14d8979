/*
 * Starts the program and ends it: it readies COM and the common controls, works out the first
 * choices, runs the window's message loop and turns the last build's result into the exit code.
 */
#include "gui/main_window.hpp"
#include "gui/platform.hpp"
#include "gui/text_table.hpp"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

namespace {

/// Settings, language and command line decide the window's first state.
dm::gui::WindowChoices startUp(bool& automatic) {
    using namespace dm::gui;
    const SettingsMap settings = loadSettings();
    const CommandLineOptions options = parseCommandLine();
    const auto saved = settings.find(L"language");
    const std::wstring language = chooseStartLanguage(saved == settings.end() ? std::wstring() : saved->second,
                                                      options.language, displayLanguageId());
    // The language must be selected before the window is made, because its texts and the
    // combobox's first selection are taken from it.
    setEnglish(isEnglishLanguage(language));
    automatic = options.automatic;
    return startChoices(settings, options, visualStudioPresent(), defaultInstallFolder());
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace dm::gui;
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    ::InitCommonControlsEx(&controls);

    bool automatic = false;
    const WindowChoices choices = startUp(automatic);
    if (createMainWindow(instance, choices, automatic)) runMessageLoop();

    MainWindow& window = mainWindow();
    // Once the build thread has ended, nothing can still be writing the last result that is read
    // below.
    window.worker.join();
    // The controls only borrow the font, so it is deleted here, after the message loop.
    if (window.font) ::DeleteObject(window.font);
    ::CoUninitialize();
    return exitCodeFor(window.worker.lastResult());
}

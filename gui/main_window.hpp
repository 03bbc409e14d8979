#pragma once

#include "builder/build.hpp"
#include "gui/window_choices.hpp"

#include <windows.h>

#include <array>
#include <string>

namespace dm::gui {

/// The controls, in creation (and Tab) order.
enum class Control {
    intro, languageLabel, language, discLabel, discField, discBrowse, folderLabel, folderField, folderBrowse,
    savesBox, savesHint, compilerBox, compilerHint, recompile, cancel, openFolder, play, help, stepLabel, progress,
    logLabel, log,
};

/// Command identifiers of the controls and of the dialog keys.
enum CommandId : int {
    commandEnter = 1, commandEscape = 2,
    languageId = 100, discFieldId, discBrowseId, folderFieldId, folderBrowseId, savesBoxId, compilerBoxId,
    recompileId, cancelId, openFolderId, playId, helpId,
};

/// Process-wide window state; only the window thread touches it.
struct MainWindow {
    HWND window = nullptr;
    std::array<HWND, 22> controls{};
    HFONT font = nullptr;
    bool running = false;                     ///< from a build's start until its end message is handled
    builder::Step currentStep = builder::Step::validate;
    bool automatic = false;

    HWND operator[](Control control) const { return controls[static_cast<std::size_t>(control)]; }
};

MainWindow& mainWindow();

std::wstring controlText(Control control);
bool isChecked(Control control);

/// The install folder field joined with Duskmere and Duskmere.exe; empty when the field is.
std::wstring installedProgramPath();

/// Creates the window with the fields' start values, shows it and, in
/// automatic mode, starts the build. False when the window cannot be made.
bool createMainWindow(HINSTANCE instance, const WindowChoices& choices, bool automatic);

void layoutControls(int width, int height);
void applyTexts();
void updateControlStates();

/// Runs until the window is destroyed. F1 anywhere asks for help; the
/// dialog keyboard handling gives Tab, Enter (command 1) and Escape (command 2).
void runMessageLoop();

} // namespace dm::gui

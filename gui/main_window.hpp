#pragma once

#include "gui/build_worker.hpp"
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

/// The window's state and its build; only the window thread touches it (the
/// build worker's own thread reaches only its queue, flag and result).
struct MainWindow {
    HWND window = nullptr;
    std::array<HWND, 22> controls{};
    HFONT font = nullptr;
    bool automatic = false;
    BuildWorker worker{*this};

    HWND operator[](Control control) const { return controls[static_cast<std::size_t>(control)]; }

    std::wstring controlText(Control control) const;
    bool isChecked(Control control) const;
    /// The install folder field joined with Duskmere and Duskmere.exe; empty when the field is.
    std::wstring installedProgramPath() const;
    /// Enables the controls and fills in the hints for the fields and whether a build runs.
    void updateControlStates() const;
};

/// The one window of the process.
MainWindow& mainWindow();

/// Creates the window with the fields' start values, shows it and, in
/// automatic mode, starts the build. False when the window cannot be made.
bool createMainWindow(HINSTANCE instance, const WindowChoices& choices, bool automatic);

void layoutControls(int width, int height);
void applyTexts();

/// Runs until the window is destroyed. F1 anywhere asks for help; the
/// dialog keyboard handling gives Tab, Enter (command 1) and Escape (command 2).
void runMessageLoop();

} // namespace dm::gui

#pragma once

#include "gui/last_result.hpp"

#include <windows.h>

namespace dm::gui {

/// Messages the build worker posts to the main window.
inline constexpr UINT logMessage = WM_APP + 1;  ///< lines wait in the log queue
inline constexpr UINT stepMessage = WM_APP + 2; ///< wParam step, lParam -1; or wParam -1, lParam progress
inline constexpr UINT endMessage = WM_APP + 3;  ///< the build ended; the last result is filled in

/// Checks the window's fields and, if they are fine, saves them and starts
/// the build on the worker thread. False when no build was started.
bool startBuild();

/// While a build runs, asks it to stop; the window learns the outcome from
/// the end message.
void cancelBuild();

/// The window thread's side of the worker's messages.
void takeLogLines();
void showStepOrProgress(WPARAM wParam, LPARAM lParam);
void finishBuild();

/// Waits for a worker that was started, if any.
void joinWorker();

const LastResult& lastResult();

} // namespace dm::gui

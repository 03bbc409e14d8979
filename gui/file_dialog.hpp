#pragma once

#include <string>

namespace dm::gui {

enum class ChooseMode { file, folder };

/// Shows the system's open dialog owned by `owner` (a window handle) and
/// returns the chosen file-system path, or an empty string when the dialog
/// cannot be shown, is cancelled or gives no path.
std::wstring chooseFile(void* owner, ChooseMode mode, const std::wstring& title);

} // namespace dm::gui

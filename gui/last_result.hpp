#pragma once

#include "builder/build.hpp"

#include <filesystem>
#include <string>

namespace dm::gui {

/// What the window keeps of the last build's Result. It starts as a failure,
/// so that a run in which no build ended exits with 1.
struct LastResult {
    bool ok = false;
    bool cancelled = false;
    std::string error; ///< UTF-8
    builder::Step step = builder::Step::done;
    std::filesystem::path installedExe;
};

LastResult lastResultOf(const builder::Result& result);

/// 0 when the last build succeeded, 1 otherwise (also when none ran).
int exitCodeFor(const LastResult& result);

/// The progress bar's position for a pipeline fraction: thousandths,
/// truncated toward zero.
int progressPosition(double fraction);

/// The text of the failure box: the step's (or chdman's) advice, the
/// message, and where the build log lies under the install folder.
std::wstring errorText(const LastResult& result, const std::filesystem::path& installFolder);

/// The text-table key errorText starts with.
std::string errorKey(const LastResult& result);

} // namespace dm::gui

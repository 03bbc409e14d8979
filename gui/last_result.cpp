#include "gui/last_result.hpp"

#include "builder/port/text_encoding.hpp"
#include "gui/text_table.hpp"

namespace dm::gui {

using builder::Step;

LastResult lastResultOf(const builder::Result& result) {
    return {result.ok, result.cancelled, result.error, result.step, result.installedExe};
}

int exitCodeFor(const LastResult& result) { return result.ok ? 0 : 1; }

int progressPosition(double fraction) { return static_cast<int>(fraction * 1000.0); }

std::string errorKey(const LastResult& result) {
    // A folder refused because a build runs in it fails in validate, whose own
    // advice would blame the disc. Only the message's beginning counts: the
    // folder's path that follows could hold any words.
    if (result.error.rfind("another build is running in ", 0) == 0) return "err.busy";
    // Any mention of the CHD tool means the player can act on it directly.
    if (result.error.find("chdman") != std::string::npos) return "err.chdman";
    switch (result.step) {
    case Step::validate:
    case Step::disc:
    case Step::identity:
    case Step::extract: return "err.disc";
    case Step::toolchain: return "err.toolchain";
    case Step::package:
    case Step::verify: return "err.verify";
    case Step::install: return "err.install";
    default: return "err.compile";
    }
}

std::wstring errorText(const LastResult& result, const std::filesystem::path& installFolder) {
    const std::filesystem::path log = installFolder / ".dm-build" / "builder.log";
    return text(errorKey(result)) + text("err.detail") + port::fromUtf8(result.error) + L"\n" + port::pathWide(log);
}

} // namespace dm::gui

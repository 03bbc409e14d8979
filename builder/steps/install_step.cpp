#include "builder/failure.hpp"
#include "builder/file_output.hpp"
#include "builder/port/rename_folder.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/test_hooks.hpp"
#include "game/installed_names.hpp"

#include <chrono>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kBackupPrefix = "Duskmere.old-";
constexpr int kMoveAttempts = 21;

/// The player's files that a new installation takes over from the old one;
/// they replace what the game's test run may have written into the stage.
void carryOver(const fs::path& from, const fs::path& stage, SavesLocation saves) {
    if (fs::is_directory(from / game::kSavesFolder)) {
        fs::create_directories(stage / game::kSavesFolder);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from / game::kSavesFolder)) {
            const fs::path target = stage / game::kSavesFolder / fs::relative(entry.path(), from / game::kSavesFolder);
            if (entry.is_directory()) {
                fs::create_directories(target);
            } else {
                copyFile(entry.path(), target);
            }
        }
    }
    for (const char* name : {game::kControlsFile, game::kSettingsFile, game::kInstallationFile}) {
        if (!fs::exists(from / name)) continue;
        if (std::string_view(name) == game::kInstallationFile && saves != SavesLocation::unchanged) continue;
        copyFile(from / name, stage / name);
    }
}

fs::path backupFolderName(const fs::path& outputFolder) {
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(since1970).count() / 100;
    return outputFolder / (kBackupPrefix + std::to_string(ticks));
}

/// A backup folder left by a run that was stopped between moving the old
/// installation aside and moving the new one into place: the newest one, the
/// only place the player's files still are when no installation exists.
std::optional<fs::path> interruptedBackup(const fs::path& outputFolder) {
    std::optional<fs::path> newest;
    unsigned long long newestTicks = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(outputFolder)) {
        const std::string name = port::pathUtf8(entry.path().filename());
        if (name.rfind(kBackupPrefix, 0) != 0 || !entry.is_directory()) continue;
        const std::string digits = name.substr(std::char_traits<char>::length(kBackupPrefix));
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
        const unsigned long long ticks = std::stoull(digits);
        if (!newest || ticks > newestTicks) {
            newest = entry.path();
            newestTicks = ticks;
        }
    }
    return newest;
}

/// Something may hold a file of the folder open for a moment (a virus
/// scanner on Windows), so the move is tried again for about ten seconds.
/// The last attempt's error when every one failed.
std::error_code moveFolder(const fs::path& from, const fs::path& to) {
    std::error_code error;
    for (int attempt = 1; attempt <= kMoveAttempts; ++attempt) {
        if (attempt > 1) std::this_thread::sleep_for(500ms);
        error = port::renameFolder(from, to);
        if (!error) return error;
    }
    return error;
}

/// The package could not take the installation's place: the old installation
/// goes back to its place, so that the player still has a game to start. If
/// even that fails, the backup is what the next run takes the player's files
/// from (interruptedBackup); the log says where each folder is.
[[noreturn]] void failMoveIntoPlace(RunContext& run, const std::error_code& error, const fs::path& stage,
                                    const fs::path& installation, const fs::path& backup, bool movedAside) {
    run.log("the new package stays in " + port::pathUtf8(stage));
    if (movedAside) {
        const std::error_code restoreError = port::renameFolder(backup, installation);
        if (restoreError) {
            run.log("the old installation stays in " + port::pathUtf8(backup) + " (" + restoreError.message() +
                    "); the next run takes the player's files from there");
        } else {
            run.log("the old installation is back in " + port::pathUtf8(installation));
        }
    }
    throw Failure("cannot move the package into place: " + error.message());
}

} // namespace

void installStep(RunContext& run) {
    const fs::path installation = run.outputFolder / game::kInstallFolder;
    const fs::path stage = run.stageFolder();
    const bool installed = fs::exists(installation);
    std::optional<fs::path> recovered;
    if (!installed) {
        recovered = interruptedBackup(run.outputFolder);
        if (recovered) run.log("no installation, but an interrupted one's backup: taking the player's files from " +
                               port::pathUtf8(*recovered));
    }
    carryOver(installed ? installation : recovered.value_or(installation), stage, run.request.saves);
    testPauseAt("install-carried");

    const fs::path backup = backupFolderName(run.outputFolder);
    if (installed) {
        if (!fs::exists(installation / game::kGameProgram)) {
            throw Failure("refusing to replace " + port::pathUtf8(installation) + ": not a game installation");
        }
        if (const std::error_code error = moveFolder(installation, backup)) {
            throw Failure("cannot move the old installation aside: " + error.message());
        }
    }
    testPauseAt("install-moved-aside");
    testWaitAt("install-moved-aside");
    if (const std::error_code error = moveFolder(stage, installation)) {
        failMoveIntoPlace(run, error, stage, installation, backup, installed);
    }
    testPauseAt("install-moved-in");
    if (fs::exists(backup)) fs::remove_all(backup);
    if (recovered) fs::remove_all(*recovered);
    fs::remove_all(run.discFolder());
    run.installedExe = installation / game::kGameProgram;
}

} // namespace dm::builder

#include "builder/config.hpp"
#include "builder/disc_format.hpp"
#include "builder/failure.hpp"
#include "builder/run_context.hpp"
#include "builder/steps/steps.hpp"
#include "builder/port/exe_folder.hpp"
#include "builder/port/text_encoding.hpp"

#include <system_error>

namespace dm::builder {
namespace {

namespace fs = std::filesystem;

bool meansAbsent(const std::error_code& error) {
    return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
           error == std::errc::filename_too_long || error == std::errc::invalid_argument ||
           error == std::errc::no_such_device;
}

bool isRegularFile(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error && !meansAbsent(error)) throw fs::filesystem_error("status", path, error);
    return fs::is_regular_file(status);
}

void checkDiscImage(const fs::path& disc) {
    if (!isRegularFile(disc)) throw Failure("disc image not found: " + port::pathUtf8(disc));
    const std::string extension = discImageExtension(disc);
    if (extension != ".gdi" && extension != ".chd") {
        throw Failure("unsupported disc format (use .gdi or .chd)");
    }
}

fs::path resolveKit(const fs::path& requested) {
    fs::path kit = requested;
    if (kit.empty()) {
        const fs::path besideProgram = exeFolder() / "kit";
        kit = fs::exists(besideProgram / "CMakeLists.txt") ? besideProgram
                                                           : port::pathFromUtf8(config::devKitFolder);
    }
    if (!fs::exists(kit / "CMakeLists.txt")) throw Failure("source kit not found: " + port::pathUtf8(kit));
    return kit;
}

fs::path resolveTranslator(const fs::path& requested) {
    const std::string fileName = std::string("dm-recomp") + config::exeSuffix;
    fs::path translator = requested;
    if (translator.empty()) {
        const fs::path besideProgram = exeFolder() / fileName;
        translator = fs::exists(besideProgram) ? besideProgram : port::pathFromUtf8(config::devTranslatorPath);
    }
    if (!fs::exists(translator)) throw Failure(fileName + " not found");
    return translator;
}

/// One build per output folder: a second one would empty the stage, the
/// disc folder and the build folder under the first. The lock lives in the
/// work folder, which no step removes, and is taken before builder.log opens,
/// so a refused run leaves the running build's log as it was.
void lockOutputFolder(RunContext& run) {
    run.folderLock.emplace(run.lockFile());
    switch (run.folderLock->state()) {
    case port::FileLock::State::held: return;
    case port::FileLock::State::heldElsewhere:
        throw Failure("another build is running in " + port::pathUtf8(run.outputFolder));
    case port::FileLock::State::unavailable: return; // said once the log is open (below)
    }
}

} // namespace

void validateStep(RunContext& run) {
    const fs::path& disc = run.request.discPath;
    checkDiscImage(disc);
    fs::create_directories(run.workFolder);
    lockOutputFolder(run);
    run.buildLog.open(run.workFolder / "builder.log");
    run.kitFolder = resolveKit(run.request.kitFolder);
    run.translatorPath = resolveTranslator(run.request.translatorPath);
    run.log("disc: " + port::pathUtf8(disc));
    run.log("kit: " + port::pathUtf8(run.kitFolder));
    if (run.folderLock->state() == port::FileLock::State::unavailable) {
        // A file system without locks still builds, as before there was a lock.
        run.log("cannot lock " + port::pathUtf8(run.lockFile()) + " (" + run.folderLock->error().message() +
                "): building without the lock");
    }
}

} // namespace dm::builder

#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace dm::builder {

/// Where the installed game keeps its saves.
enum class SavesLocation : std::int32_t {
    unchanged = 0,    ///< write no choice; a previous installation's choice is kept
    installation = 1, ///< the installation's own save folder
    documents = 2,    ///< under the user's Documents folder
};

/// The pipeline's steps, in the order they run.
enum class Step : std::int32_t {
    validate = 0,
    toolchain,
    disc,
    identity,
    extract,
    recompile,
    configure,
    compile,
    package,
    verify,
    install,
    done,
};

struct Request {
    std::filesystem::path discPath;       ///< .gdi (tracks beside it) or .chd
    std::filesystem::path outputFolder;   ///< receives Duskmere and .dm-build
    std::filesystem::path kitFolder;      ///< empty: located beside the program
    std::filesystem::path translatorPath; ///< empty: located beside the program
    std::filesystem::path chdmanPath;     ///< empty: located by findTool
    SavesLocation saves = SavesLocation::unchanged;
    bool portableCompiler = false;
    const std::atomic<bool>* cancel = nullptr; ///< owned by the caller, only read
};

/// Each member may be empty; an empty one is not called. All run on the
/// thread that called build().
struct Callbacks {
    std::function<void(Step)> onStep;
    std::function<void(const std::string&)> onLog;
    std::function<void(double)> onProgress;
};

struct Result {
    bool ok = false;
    bool cancelled = false;
    std::string error;
    Step step = Step::done;
    std::filesystem::path installedExe;
};

/// Runs the whole pipeline on the calling thread. Expected failures never
/// escape: they come back as a Result with ok false.
Result build(const Request& request, const Callbacks& callbacks);

/// The step's log name ("validate" ... "done"); values above install are "done".
const char* stepName(Step step);

/// The step's title for progress output ("Checking the inputs" ... "Done").
const char* stepTitle(Step step);

/// The progress fraction at which the step starts.
double stepProgress(Step step);

} // namespace dm::builder

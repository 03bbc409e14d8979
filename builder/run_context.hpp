#pragma once

#include "builder/build.hpp"
#include "builder/build_log.hpp"
#include "builder/port/file_lock.hpp"
#include "builder/progress.hpp"
#include "builder/toolchain/toolchain.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace dm::builder {

/// Everything one run holds between its steps. The driver owns it; each step
/// body reads what earlier steps left and adds its own.
struct RunContext {
    RunContext(const Request& request, const Callbacks& callbacks);

    /// Checks the cancel flag, then makes `step` current, logs "== name",
    /// calls onStep and raises the progress to the step's start.
    void enterStep(Step step);

    /// Writes one line of the run's log.
    void log(const std::string& line) { buildLog.write(line); }

    /// A callable for the parts that take a line callback.
    std::function<void(const std::string&)> logCallback() {
        return [this](const std::string& line) { log(line); };
    }

    Request request;          ///< with every given path made absolute
    const Callbacks& callbacks;
    Step currentStep = Step::validate;
    Progress progress;
    /// The output folder's build lock, taken by validate before builder.log
    /// opens; declared before the log so that it is let go after the log closes.
    std::optional<port::FileLock> folderLock;
    BuildLog buildLog;

    std::filesystem::path outputFolder; ///< O
    std::filesystem::path workFolder;   ///< W = O/.dm-build
    std::filesystem::path kitFolder;
    std::filesystem::path translatorPath;
    Toolchain toolchain;                ///< from the toolchain step
    std::filesystem::path buildFolder;  ///< B, the kit's CMake build folder, from configure

    std::vector<std::byte> bootFile;    ///< the boot file's bytes, from identity
    std::string bootFileName;
    std::string bootDigest;             ///< 64 lower-case hexadecimal digits

    std::filesystem::path installedExe; ///< set by install

    std::filesystem::path stageFolder() const { return workFolder / "stage"; }
    std::filesystem::path discFolder() const { return workFolder / "disc"; }
    std::filesystem::path generatedFolder() const { return workFolder / "generated"; }
    std::filesystem::path lockFile() const { return workFolder / "build.lock"; }
};

} // namespace dm::builder

#pragma once

#include "builder/build.hpp"
#include "builder/progress.hpp"

#include <filesystem>
#include <fstream>
#include <string>

namespace dm::builder {

/// Every line of a run passes through here: first into builder.log (flushed at
/// once, so a crash loses nothing and readers see the run as it goes), then to
/// onLog, then to the compile progress.
class BuildLog {
public:
    BuildLog(const Callbacks& callbacks, const Step& currentStep, Progress& progress);

    /// Opens builder.log for appending as text, shared with other readers and
    /// writers. Returns false when it cannot be opened: lines then reach only onLog.
    bool open(const std::filesystem::path& file);
    void close();

    void write(const std::string& line);

private:
    std::ofstream stream_;
    const Callbacks& callbacks_;
    const Step& currentStep_;
    Progress& progress_;
};

} // namespace dm::builder

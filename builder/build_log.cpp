/*
 * Passes each line to the log file, then to the callback, and in steps that follow the compiler's
 * counters also to the progress. The current step is held by reference, so the owner's change of
 * step applies from the next line.
 */
#include "builder/build_log.hpp"

#include "builder/steps/step_table.hpp"

namespace dm::builder {

BuildLog::BuildLog(const Callbacks& callbacks, const Step& currentStep, Progress& progress)
    : callbacks_(callbacks), currentStep_(currentStep), progress_(progress) {
    // Until builder.log is open the stream stays failed, and lines go to onLog alone.
    stream_.setstate(std::ios::failbit);
}

bool BuildLog::open(const std::filesystem::path& file) {
    stream_.close();
    stream_.clear();
    stream_.open(file, std::ios::out | std::ios::app);
    return stream_.good();
}

void BuildLog::close() {
    if (stream_.is_open()) stream_.close();
}

void BuildLog::write(const std::string& line) {
    // After a failed write the stream stays failed, and later lines skip the file.
    if (stream_.good()) {
        stream_ << line << '\n';
        stream_.flush();
    }
    if (callbacks_.onLog) callbacks_.onLog(line);
    double candidate = 0.0;
    if (stepDefinition(currentStep_).followsCompilerCounters && compileProgressCandidate(line, candidate)) {
        progress_.apply(candidate);
    }
}

} // namespace dm::builder

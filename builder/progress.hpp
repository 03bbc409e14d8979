#pragma once

#include <functional>
#include <string>

namespace dm::builder {

/// The run's single progress value: it never goes down, and whatever reaches
/// 1.0 is always reported.
class Progress {
public:
    explicit Progress(const std::function<void(double)>& onProgress) : onProgress_(onProgress) {}

    /// Offers a candidate value; reports it when it raises the progress.
    void apply(double candidate);

    double value() const { return current_; }

private:
    const std::function<void(double)>& onProgress_;
    double current_ = 0.0;
};

/// The candidate that a compiler output line gives when it begins with Ninja's
/// "[finished/total]" counter; false when the line carries no counter.
bool compileProgressCandidate(const std::string& line, double& candidate);

/// Compiles the counter expression once per process; later calls do nothing.
void prepareCompileProgress();

} // namespace dm::builder

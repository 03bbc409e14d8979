#pragma once

#include <atomic>

namespace dm::builder {

/// The process-wide slot holding the cancel flag of the build in progress.
/// build() publishes Request::cancel here for the length of the run; step entry,
/// the child process runner's watcher and the failure handler read it.
void setActiveCancelFlag(const std::atomic<bool>* flag);

/// True when a build is running and its caller has asked it to stop.
bool cancelRequested();

} // namespace dm::builder

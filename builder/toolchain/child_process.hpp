#pragma once
// The platform side of runProcess (process.hpp), for process.cpp alone: one
// child started with its output on a pipe. process.cpp runs it (read, wait,
// cancel, end what is left); process_posix.cpp and process_win32.cpp define
// this class with the system's own calls.

#include "builder/toolchain/process.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dm::builder {

/// A running child whose standard output and error share one pipe that this
/// side reads. On Windows it sits in a job object with everything it starts;
/// on Linux it leads a process group of its own.
class ChildProcess {
public:
    /// Creates the pipe and starts the child hidden. `arguments` and
    /// `commandLine` name the same start: Linux starts the arguments, Windows
    /// hands the system the command line. Throws Failure "cannot create a
    /// pipe", or "cannot start " followed by the command line.
    ChildProcess(const std::vector<std::wstring>& arguments, const std::wstring& commandLine,
                 const EnvironmentMap* environment, const std::filesystem::path& workingFolder);
    /// A child not reaped yet (the run was left by an exception) is killed
    /// first, with everything it started.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    /// Waits up to `wait` for output and reads what is there, at most `size`
    /// bytes: how many came (0 when none came in time), or nothing once every
    /// writer has closed the pipe and it is empty.
    std::optional<std::size_t> readOutput(char* buffer, std::size_t size, std::chrono::milliseconds wait);
    /// Closes this side of the pipe.
    void closeOutput();

    /// True once the child has ended; it stays unreaped.
    bool hasExited() const;
    /// Waits for the child to end; it stays unreaped.
    void waitForExit() const;
    /// Kills the child and every process it started. Safe from another thread
    /// until the child is reaped.
    void killTree() const;
    /// Ends what the ended child left running in its job or process group.
    void killLeftovers();
    /// Reaps the child: its exit code, or 1 when it ended by a signal or its
    /// exit code cannot be read.
    std::int32_t reap();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace dm::builder

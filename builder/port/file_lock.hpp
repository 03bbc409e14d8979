#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>

namespace dm::port {

/// An exclusive lock on one file, taken at construction without waiting and
/// held until destruction. The system drops it when the process ends, however
/// it ends, so a killed holder leaves nothing that blocks the next one. Linux:
/// flock on the file; Windows: LockFileEx on its first byte. Two locks on the
/// same file exclude each other also within one process. Child processes do
/// not inherit it.
class FileLock {
public:
    enum class State {
        held,          ///< this object holds the lock
        heldElsewhere, ///< another holder has it
        unavailable,   ///< no lock could be had here (see error())
    };

    /// Makes `file` when it is missing (its folder must exist), then tries once
    /// to lock it. The file is never removed: removing a lock file lets a
    /// third holder lock a new file while the second still waits on the old one.
    explicit FileLock(const std::filesystem::path& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    State state() const { return state_; }
    /// Why the state is unavailable: the file could not be opened, or the file
    /// system has no locks.
    const std::error_code& error() const { return error_; }

private:
    std::intptr_t handle_ = -1; // a file HANDLE or a descriptor; -1 when none
    State state_ = State::unavailable;
    std::error_code error_;
};

} // namespace dm::port

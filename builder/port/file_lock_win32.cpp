#include "builder/port/file_lock.hpp"

#include <windows.h>

namespace dm::port {

FileLock::FileLock(const std::filesystem::path& file) {
    // Others may read and write the file, so a program that only looks at it
    // (a virus scanner) never counts as a holder; nobody may delete it while
    // it is open, which would let the next build lock a new file. The handle
    // is not inheritable, so a child that outlives the build does not keep it.
    const HANDLE handle = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = {static_cast<int>(::GetLastError()), std::system_category()};
        return;
    }
    OVERLAPPED firstByte{};
    if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &firstByte)) {
        handle_ = reinterpret_cast<std::intptr_t>(handle);
        state_ = State::held;
        return;
    }
    const DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
        state_ = State::heldElsewhere;
    } else {
        error_ = {static_cast<int>(error), std::system_category()};
    }
    ::CloseHandle(handle);
}

FileLock::~FileLock() {
    // Closing the handle drops the lock, as the end of the process does.
    if (handle_ != -1) ::CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

} // namespace dm::port

#include "builder/port/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace dm::port {

FileLock::FileLock(const std::filesystem::path& file) {
    // Close-on-exec: a child that outlives the build (a game left running)
    // must not keep the lock.
    const int descriptor = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error_ = {errno, std::generic_category()};
        return;
    }
    handle_ = descriptor;
    int result = 0;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        state_ = State::held;
        return;
    }
    if (errno == EWOULDBLOCK) {
        state_ = State::heldElsewhere;
    } else {
        error_ = {errno, std::generic_category()};
    }
    ::close(descriptor);
    handle_ = -1;
}

FileLock::~FileLock() {
    // Closing the descriptor drops the lock.
    if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

} // namespace dm::port

/*
 * Opens a file for reading and reads it at explicit offsets with pread, so the descriptor's own
 * file position is never used or moved. The constructor does not throw when the open fails or the
 * path is a folder; it returns without storing a descriptor, and size and readAt check isOpen
 * before they touch one.
 */
#include "builder/disc/disc_platform.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dm::builder {

SharedReadFile::SharedReadFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    // A folder opens fine on POSIX but is never a readable file.
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        ::close(fd);
        return;
    }
    handle_ = fd;
}

void SharedReadFile::close() noexcept {
    if (handle_ != invalid) ::close(static_cast<int>(handle_));
    // Resetting the handle makes a second close do nothing instead of closing a descriptor number
    // that may since have been reused.
    handle_ = invalid;
}

bool SharedReadFile::size(std::uint64_t& bytes) const {
    struct stat info {};
    if (!isOpen() || ::fstat(static_cast<int>(handle_), &info) != 0) return false;
    bytes = static_cast<std::uint64_t>(info.st_size);
    return true;
}

std::size_t SharedReadFile::readAt(std::uint64_t offset, void* buffer, std::size_t count) const {
    if (!isOpen()) return 0;
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    // pread may deliver less than asked, so the loop continues at offset + done. End of file (0)
    // and an error (-1) both end it, and the caller sees only a short count.
    while (done < count) {
        const ssize_t got = ::pread(static_cast<int>(handle_), out + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool deviceNamesReserved() { return false; }

} // namespace dm::builder

/*
 * Finds the player's saves folder from the environment and the program's folder from
 * /proc/self/exe, and replaces files through POSIX calls. A replacement goes through a temporary
 * file in the target's own folder, so that the rename stays within one file system and swaps the
 * name in one step. Errors up to that rename are thrown with errno's text.
 */
#include "game/host_files.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <utility>
#include <unistd.h>

namespace dm::game {

std::vector<std::string> commandLineArguments(int argc, char** argv) {
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

namespace {

/// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    /// Closes now, so that a failing close is seen.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

// Call it straight after the failing call, while errno is still that call's. The text is built
// before the throw unwinds the caller's Descriptor, whose close may set errno anew.
[[noreturn]] void fail(const std::string& what, const std::filesystem::path& file) {
    throw std::runtime_error(what + " " + file.string() + ": " + std::strerror(errno));
}

void writeAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& file) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked: if 4 of 10 go out, done becomes 4 and the next
        // round asks for 6.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail("cannot write", file);
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

std::filesystem::path executableFolder() {
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) throw std::runtime_error("cannot find the program's own folder: " + error.message());
    return self.parent_path();
}

std::filesystem::path documentsSavesFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path base;
    // A relative or empty value counts as unset, so that the saves do not depend on the folder the
    // game is started from.
    if (data != nullptr && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') throw std::runtime_error("neither XDG_DATA_HOME nor HOME is set");
        base = std::filesystem::path(home) / ".local" / "share";
    }
    return base / "Vellport" / "Duskmere" / "saves";
}

void replaceFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path temporary = temporaryFileFor(target);
    {
        Descriptor fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
        if (fd.get() < 0) fail("cannot create", temporary);
        writeAll(fd.get(), bytes, temporary);
        // The data must be on the disk before the name points at it, or a
        // power cut could leave the new name on an empty file.
        if (::fsync(fd.get()) != 0) fail("cannot flush", temporary);
        // The destructor would drop this result; it finds -1 afterwards and does not close again.
        if (fd.close() != 0) fail("cannot close", temporary);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) fail("cannot replace", target);
    // The target already holds the new bytes, so a failure from here on is not thrown: an
    // exception would mean the old file is still there.
    Descriptor folder(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) ::fsync(folder.get()); // the rename itself, as far as the system allows
}

} // namespace dm::game

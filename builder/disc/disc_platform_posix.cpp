#include "builder/disc/disc_platform.hpp"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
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
    while (done < count) {
        const ssize_t got = ::pread(static_cast<int>(handle_), out + done, count - done,
                                    static_cast<off_t>(offset + done));
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool deviceNamesReserved() { return false; }

std::filesystem::path environmentPath(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr || *value == '\0') return {};
    return std::filesystem::path(value);
}

std::filesystem::path searchProgram(const std::filesystem::path& fileName) {
    const char* path = std::getenv("PATH");
    if (path == nullptr || fileName.empty() || fileName.has_parent_path()) return {};
    std::string_view rest(path);
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty PATH element means the current folder.
        const std::filesystem::path candidate =
            std::filesystem::path(folder.empty() ? "." : std::string(folder)) / fileName;
        if (::access(candidate.c_str(), X_OK) == 0) {
            std::error_code error;
            struct stat info {};
            if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode)) {
                const auto absolute = std::filesystem::absolute(candidate, error);
                return error ? candidate : absolute;
            }
        }
        if (colon == std::string_view::npos) return {};
        rest.remove_prefix(colon + 1);
    }
}

} // namespace dm::builder

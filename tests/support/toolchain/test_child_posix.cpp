/*
 * Linux half of the child program: unbuffered output through write, the environment listing, and
 * sleepers made by fork and exec of this same executable. A sleeper is an ordinary run of the
 * program with one sleep action, and the detached kind differs only in its standard handles.
 */
#include "tests/support/toolchain/test_child.hpp"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

extern char** environ;

namespace dm::testing {
namespace {

// write may take only part of the bytes, so the loop resumes after what was taken.
void writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote <= 0) std::exit(98);
        done += static_cast<std::size_t>(wrote);
    }
}

unsigned long forkSleeper(const char* self, int milliseconds, bool detached) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (detached) {
            // Replacing all three descriptors drops the child's copies of our pipes, so a reader
            // can see their end while it sleeps.
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDIN_FILENO);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        const std::string action = "sleep:" + std::to_string(milliseconds);
        ::execl("/proc/self/exe", self, action.c_str(), static_cast<char*>(nullptr));
        ::_exit(97);
    }
    return static_cast<unsigned long>(pid);
}

} // namespace

void writeOut(const std::string& bytes) { writeAll(STDOUT_FILENO, bytes); }
void writeErr(const std::string& bytes) { writeAll(STDERR_FILENO, bytes); }

void printEnvironment() {
    for (char** entry = environ; *entry != nullptr; ++entry) writeOut(std::string(*entry) + "\n");
}

unsigned long startSleeper(const char* self, int milliseconds) { return forkSleeper(self, milliseconds, false); }

unsigned long startDetachedSleeper(const char* self, int milliseconds) {
    return forkSleeper(self, milliseconds, true);
}

} // namespace dm::testing

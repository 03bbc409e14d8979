#include "builder/toolchain/process.hpp"

#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"
#include "builder/toolchain/cancel_watcher.hpp"

#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace dm::builder {
namespace {

/// A file descriptor that closes itself.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

/// Strings kept alive for an argv or envp array ending in a null pointer.
class StringArray {
public:
    void add(std::string text) { strings_.push_back(std::move(text)); }
    char* const* get() {
        pointers_.clear();
        for (std::string& text : strings_) pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
        return pointers_.data();
    }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

/// The spawn attributes and file actions of one start, released on every path.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

/// Every process's parent, from one reading of /proc.
std::multimap<pid_t, pid_t> childrenByParent() {
    std::multimap<pid_t, pid_t> children;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return children;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        if (pid <= 0) continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string text;
        std::getline(stat, text);
        // "pid (name) state ppid ...": the name may hold anything, so read after its last parenthesis.
        const std::size_t close = text.rfind(')');
        if (close == std::string::npos || close + 4 >= text.size()) continue;
        const pid_t parent = static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
        children.emplace(parent, pid);
    }
    ::closedir(proc);
    return children;
}

/// `root` and every process below it.
std::set<pid_t> processTree(pid_t root) {
    const auto children = childrenByParent();
    std::set<pid_t> tree{root};
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t parent = pending.back();
        pending.pop_back();
        for (auto [it, end] = children.equal_range(parent); it != end; ++it) {
            if (tree.insert(it->second).second) pending.push_back(it->second);
        }
    }
    return tree;
}

/// Ends `root` and all its descendants, also those that lead process groups of
/// their own (Ninja starts every command in a new group). The tree is stopped
/// first, until a reading of /proc finds no process that is not stopped yet,
/// so that nothing starts a child or hands its children over to init between
/// the reading and the kill.
void killProcessTree(pid_t root) {
    std::set<pid_t> stopped;
    for (int round = 0; round < 8; ++round) {
        bool found = false;
        for (const pid_t pid : processTree(root)) {
            if (!stopped.insert(pid).second) continue;
            ::kill(pid, SIGSTOP);
            found = true;
        }
        if (!found) break;
    }
    ::kill(-root, SIGKILL);
    for (const pid_t pid : stopped) {
        if (pid != root) ::kill(-pid, SIGKILL);
        ::kill(pid, SIGKILL);
    }
}

/// The started child, leader of its own process group. Until it has been
/// reaped, its pid (and so the group id) cannot be reused, which makes killing
/// the group safe from any thread.
class ChildGroup {
public:
    explicit ChildGroup(pid_t pid) : pid_(pid) {}
    ~ChildGroup() {
        // Left early (a line callback threw): end the whole group, then reap.
        if (!reaped_) {
            killTree();
            reap();
        }
    }
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;

    void killGroup() const { ::kill(-pid_, SIGKILL); }
    /// The child and everything it started, wherever in the tree.
    void killTree() const { killProcessTree(pid_); }

    /// True once the child has ended; leaves it unreaped.
    bool hasExited() const {
        siginfo_t info{};
        info.si_pid = 0;
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
            if (errno != EINTR) return true;
        }
        return info.si_pid == pid_;
    }

    /// Waits for the child to end but leaves it unreaped.
    void waitForExit() const {
        siginfo_t info{};
        while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
        }
    }

    /// Reaps the child; its exit code, or 1 when it ended by a signal or its
    /// status cannot be read.
    std::int32_t reap() {
        int status = 0;
        pid_t result;
        while ((result = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        if (result != pid_ || !WIFEXITED(status)) return 1;
        return WEXITSTATUS(status);
    }

private:
    pid_t pid_;
    bool reaped_ = false;
};

StringArray environmentStrings(const EnvironmentMap& environment) {
    StringArray strings;
    for (const auto& [name, value] : environment) strings.add(port::toUtf8(name) + "=" + port::toUtf8(value));
    return strings;
}

pid_t spawnChild(const std::vector<std::wstring>& arguments, const EnvironmentMap* environment,
                 const std::filesystem::path& workingFolder, int writeEnd) {
    if (arguments.empty() || arguments.front().empty()) return -1;
    StringArray argv;
    for (const std::wstring& argument : arguments) argv.add(port::toUtf8(argument));
    StringArray envp;
    if (environment != nullptr) envp = environmentStrings(*environment);

    SpawnSetup setup;
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDERR_FILENO);
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, workingFolder.c_str());

    // The child leads a new process group, which cancellation kills whole; it
    // starts with no blocked signals and default handling of SIGPIPE.
    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);

    char* const* childEnvironment = environment != nullptr ? envp.get() : environ;
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, argv.get()[0], &setup.actions, &setup.attributes, argv.get(),
                                     childEnvironment);
    return error == 0 ? pid : -1;
}

/// Reads the child's output until every writer has closed the pipe, or until
/// the child has ended and the pipe holds nothing more: a descendant that
/// keeps the pipe open after the child is gone does not hold up the run.
void readOutput(int readEnd, const ChildGroup& child, OutputLines& lines) {
    char chunk[4096];
    pollfd watched{readEnd, POLLIN, 0};
    bool childEnded = false;
    for (;;) {
        // Once the child has ended, everything it wrote is already in the
        // pipe: read on while that gives data, and stop at the first wait.
        const int ready = ::poll(&watched, 1, childEnded ? 0 : 50);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            if (childEnded) return;
            childEnded = child.hasExited();
            continue;
        }
        const ssize_t got = ::read(readEnd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        lines.append(chunk, static_cast<std::size_t>(got));
    }
}

std::int32_t runArguments(const std::vector<std::wstring>& arguments, const std::wstring& commandLine,
                          const EnvironmentMap* environment, const std::filesystem::path& workingFolder,
                          const LineCallback& onLine, std::string* capture) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw Failure("cannot create a pipe");
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    // dup2 onto itself would keep close-on-exec set, so keep the write end off
    // the standard descriptors (they are free only when the builder closed them).
    if (writeEnd.get() <= STDERR_FILENO) {
        const int moved = ::fcntl(writeEnd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0) throw Failure("cannot create a pipe");
        writeEnd.reset(moved);
    }

    const pid_t pid = spawnChild(arguments, environment, workingFolder, writeEnd.get());
    writeEnd.reset();
    if (pid < 0) throw Failure("cannot start " + port::toUtf8(commandLine));

    ChildGroup child(pid);
    CancelWatcher watcher([&child] { child.killTree(); });

    OutputLines lines(onLine, capture);
    readOutput(readEnd.get(), child, lines);
    lines.finish();
    readEnd.reset();

    child.waitForExit();
    watcher.stop();
    // Whatever the child left running in its group ends with it.
    child.killGroup();
    return child.reap();
}

} // namespace

std::int32_t runProcess(const std::vector<std::wstring>& arguments, const EnvironmentMap* environment,
                        const std::filesystem::path& workingFolder, const LineCallback& onLine,
                        std::string* capture) {
    return runArguments(arguments, composeCommandLine(arguments), environment, workingFolder, onLine, capture);
}

std::int32_t runCommandLine(const std::wstring& commandLine, const EnvironmentMap* environment,
                            const std::filesystem::path& workingFolder, const LineCallback& onLine,
                            std::string* capture) {
    return runArguments(splitCommandLine(commandLine), commandLine, environment, workingFolder, onLine, capture);
}

EnvironmentMap currentEnvironment() {
    EnvironmentMap environment;
    if (environ == nullptr) return environment;
    for (char** entry = environ; *entry != nullptr; ++entry) addEnvironmentEntry(environment, port::fromUtf8(*entry));
    return environment;
}

} // namespace dm::builder

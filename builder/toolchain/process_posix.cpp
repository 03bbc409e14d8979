#include "builder/toolchain/child_process.hpp"

#include "builder/failure.hpp"
#include "builder/port/text_encoding.hpp"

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

/// A pipe whose ends close on exec; the write end is kept off the standard
/// descriptors, since dup2 onto itself would keep close-on-exec set (they are
/// free only when the builder closed them).
void openPipe(Descriptor& readEnd, Descriptor& writeEnd) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw Failure("cannot create a pipe");
    readEnd.reset(ends[0]);
    writeEnd.reset(ends[1]);
    if (writeEnd.get() <= STDERR_FILENO) {
        const int moved = ::fcntl(writeEnd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        if (moved < 0) throw Failure("cannot create a pipe");
        writeEnd.reset(moved);
    }
}

} // namespace

/// The child leads its own process group. Until it has been reaped, its pid
/// (and so the group id) cannot be reused, which makes killing the group safe
/// from any thread.
struct ChildProcess::Parts {
    Descriptor readEnd;
    pid_t pid = -1;
    bool reaped = false;
};

ChildProcess::ChildProcess(const std::vector<std::wstring>& arguments, const std::wstring& commandLine,
                           const EnvironmentMap* environment, const std::filesystem::path& workingFolder)
    : parts_(std::make_unique<Parts>()) {
    Descriptor writeEnd;
    openPipe(parts_->readEnd, writeEnd);
    parts_->pid = spawnChild(arguments, environment, workingFolder, writeEnd.get());
    if (parts_->pid < 0) throw Failure("cannot start " + port::toUtf8(commandLine));
}

ChildProcess::~ChildProcess() {
    if (!parts_->reaped) {
        killTree();
        reap();
    }
}

std::optional<std::size_t> ChildProcess::readOutput(char* buffer, std::size_t size, std::chrono::milliseconds wait) {
    pollfd watched{parts_->readEnd.get(), POLLIN, 0};
    int ready;
    while ((ready = ::poll(&watched, 1, static_cast<int>(wait.count()))) < 0 && errno == EINTR) {
    }
    if (ready == 0) return 0;
    ssize_t got;
    while ((got = ::read(parts_->readEnd.get(), buffer, size)) < 0 && errno == EINTR) {
    }
    if (got <= 0) return std::nullopt;
    return static_cast<std::size_t>(got);
}

void ChildProcess::closeOutput() { parts_->readEnd.reset(); }

bool ChildProcess::hasExited() const {
    siginfo_t info{};
    info.si_pid = 0;
    while (::waitid(P_PID, static_cast<id_t>(parts_->pid), &info, WEXITED | WNOHANG | WNOWAIT) < 0) {
        if (errno != EINTR) return true;
    }
    return info.si_pid == parts_->pid;
}

void ChildProcess::waitForExit() const {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(parts_->pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
}

void ChildProcess::killTree() const { killProcessTree(parts_->pid); }

void ChildProcess::killLeftovers() { ::kill(-parts_->pid, SIGKILL); }

std::int32_t ChildProcess::reap() {
    int status = 0;
    pid_t result;
    while ((result = ::waitpid(parts_->pid, &status, 0)) < 0 && errno == EINTR) {
    }
    parts_->reaped = true;
    if (result != parts_->pid || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

EnvironmentMap currentEnvironment() {
    EnvironmentMap environment;
    if (environ == nullptr) return environment;
    for (char** entry = environ; *entry != nullptr; ++entry) addEnvironmentEntry(environment, port::fromUtf8(*entry));
    return environment;
}

} // namespace dm::builder

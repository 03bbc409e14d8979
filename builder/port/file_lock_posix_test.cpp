/*
 * Checks the lock against real processes: one that dies while holding the file, and one started
 * while the file is held. The first test forks a child that locks and reports through a pipe,
 * kills it and takes the lock itself. The second spawns a sleeping program, drops its own lock and
 * takes a new one while that program still runs.
 */
#include "builder/port/file_lock.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

extern char** environ;

namespace dm::port {
namespace {

using State = FileLock::State;

/// A child process that takes the lock, says so through a pipe and waits to
/// be killed.
pid_t holdInChild(const std::filesystem::path& file) {
    int ends[2];
    if (::pipe(ends) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        const FileLock lock(file);
        const char state = lock.state() == State::held ? 'h' : 'n';
        if (::write(ends[1], &state, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ends[1]);
    char state = 0;
    // The read blocks until the child has tried the lock, so the caller does not race it. A child
    // that exits without writing gives end of file, because the parent has closed its own write
    // end.
    const bool told = child > 0 && ::read(ends[0], &state, 1) == 1 && state == 'h';
    ::close(ends[0]);
    if (!told && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST(FileLockPosix, AKilledHolderLetsGo) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder / "build.lock";
    const pid_t holder = holdInChild(file);
    ASSERT_GT(holder, 0) << "the child could not take the lock";
    EXPECT_EQ(FileLock(file).state(), State::heldElsewhere);
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    const FileLock after(file);
    EXPECT_EQ(after.state(), State::held) << after.error().message();
}

TEST(FileLockPosix, AChildStartedWhileHeldDoesNotKeepIt) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder / "build.lock";
    std::optional<FileLock> lock(std::in_place, file);
    ASSERT_EQ(lock->state(), State::held);
    // A program that outlives the holder, as a game left running would.
    const char* argv[] = {"sleep", "30", nullptr};
    pid_t child = 0;
    ASSERT_EQ(::posix_spawnp(&child, "sleep", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    // The spawned program is still asleep here, so the next attempt succeeds only if that program
    // did not inherit the descriptor.
    lock.reset();
    const FileLock next(file);
    EXPECT_EQ(next.state(), State::held);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

} // namespace
} // namespace dm::port

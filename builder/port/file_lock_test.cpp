/*
 * Checks what a FileLock reports for a free file, a file already locked, one that holds text from
 * before and paths that cannot be opened as files. Each test works in its own temporary folder,
 * and a scope or an optional ends a lock at a chosen point so that what follows can be judged
 * without it.
 */
#include "builder/port/file_lock.hpp"

#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace dm::port {
namespace {

using State = FileLock::State;

TEST(FileLock, OneHolderAtATimeUntilItLetsGo) {
    testing::TempFolder folder;
    const std::filesystem::path file = folder / "build.lock";
    std::optional<FileLock> first(std::in_place, file);
    ASSERT_EQ(first->state(), State::held) << first->error().message();
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    {
        const FileLock second(file); // another open of the same file, as another process makes
        EXPECT_EQ(second.state(), State::heldElsewhere);
        // Being refused is a state of its own, not a failure, so no error code comes with it.
        EXPECT_FALSE(second.error());
    }
    // A refused attempt takes nothing away from the holder.
    EXPECT_EQ(FileLock(file).state(), State::heldElsewhere);
    first.reset();
    const FileLock third(file);
    EXPECT_EQ(third.state(), State::held) << third.error().message();
    // The file stays for the next holder.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

TEST(FileLock, LocksAreKeptApartByFile) {
    testing::TempFolder folder;
    const FileLock one(folder / "one.lock");
    const FileLock other(folder / "other.lock");
    EXPECT_EQ(one.state(), State::held);
    EXPECT_EQ(other.state(), State::held);
}

TEST(FileLock, AnExistingFileIsLockedAsItIs) {
    testing::TempFolder folder;
    testing::writeFile(folder / "build.lock", "left by an earlier run");
    {
        const FileLock lock(folder / "build.lock");
        EXPECT_EQ(lock.state(), State::held) << lock.error().message();
    }
    // Read only after the scope has closed the lock: on Windows another handle cannot read a byte
    // that is locked exclusively.
    EXPECT_EQ(testing::readLines(folder / "build.lock"), std::vector<std::string>{"left by an earlier run"});
}

TEST(FileLock, NoFileNoLock) {
    testing::TempFolder folder;
    const struct {
        const char* what;
        std::filesystem::path file;
    } cases[] = {
        {"a missing folder", folder / "missing" / "build.lock"},
        {"a folder in the file's place", folder.path()},
    };
    for (const auto& c : cases) {
        const FileLock lock(c.file);
        EXPECT_EQ(lock.state(), State::unavailable) << c.what;
        EXPECT_TRUE(lock.error()) << c.what;
    }
    // Taking a lock creates the file when it is absent, but not its parent folders.
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

} // namespace
} // namespace dm::port

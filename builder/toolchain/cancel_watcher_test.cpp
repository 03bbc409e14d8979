/*
 * Checks that the watcher kills exactly once after the active flag rises and not at all when it
 * stays down or rises too late.
 */
#include "builder/toolchain/cancel_watcher.hpp"

#include "builder/active_cancel.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace dm::builder {
namespace {

TEST(CancelWatcher, KillsOnceWhenTheActiveFlagIsSet) {
    std::atomic<bool> flag{false};
    setActiveCancelFlag(&flag);
    std::atomic<int> kills{0};
    {
        CancelWatcher watcher([&] { ++kills; });
        // Longer than one 100 ms poll, so the watcher has had time to look at the lowered flag.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(kills, 0);
        flag = true;
        // Waits at most 500 times 10 ms, about five seconds, for a slow machine.
        for (int i = 0; i < 500 && kills == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // It stops watching after the kill.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    setActiveCancelFlag(nullptr);
    EXPECT_EQ(kills, 1);
}

TEST(CancelWatcher, StopsWithoutKillingWhenNothingIsCancelled) {
    std::atomic<int> kills{0};
    std::atomic<bool> flag{false};
    {
        // No build at all: the slot is null.
        CancelWatcher watcher([&] { ++kills; });
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
        watcher.stop();
        // Stopping twice must be harmless; the destructor then makes a third call.
        watcher.stop();
    }
    setActiveCancelFlag(&flag);
    {
        CancelWatcher watcher([&] { ++kills; });
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    // A flag set after the watch ended reaches nobody.
    flag = true;
    // The slot points at a local variable, so it is cleared before that goes out of scope.
    setActiveCancelFlag(nullptr);
    EXPECT_EQ(kills, 0);
}

} // namespace
} // namespace dm::builder

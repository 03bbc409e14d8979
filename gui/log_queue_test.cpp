/*
 * Checks that the queue hands over each line once and in order, first on one thread and then with
 * a writer and a reader at the same time.
 */
#include "gui/log_queue.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace dm::gui {
namespace {

TEST(LogQueue, TakesEveryLineOnceInOrder) {
    LogQueue queue;
    EXPECT_TRUE(queue.takeAll().empty()); // a message may find the queue empty
    queue.append(L"== validate");
    queue.append(L"disc: C:\\Jogos\\jo\u00e3o.gdi");
    EXPECT_EQ(queue.takeAll(), (std::vector<std::wstring>{L"== validate", L"disc: C:\\Jogos\\jo\u00e3o.gdi"}));
    EXPECT_TRUE(queue.takeAll().empty());
    queue.append(L"left over");
    queue.clear();
    EXPECT_TRUE(queue.takeAll().empty());
}

TEST(LogQueue, WriterAndReaderOnTwoThreadsLoseNothing) {
    LogQueue queue;
    constexpr int lines = 20000;
    std::thread writer([&] {
        for (int i = 0; i < lines; ++i) queue.append(std::to_wstring(i));
    });
    std::vector<std::wstring> taken;
    // The reader polls while the writer is still appending, so batches vary in size and may be
    // empty. A lost line would keep this loop from ending.
    while (taken.size() < static_cast<std::size_t>(lines)) {
        for (std::wstring& line : queue.takeAll()) taken.push_back(std::move(line));
    }
    writer.join();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(lines));
    // With a single writer the numbers must come out in counting order across all the batches.
    for (int i = 0; i < lines; ++i) ASSERT_EQ(taken[static_cast<std::size_t>(i)], std::to_wstring(i));
}

} // namespace
} // namespace dm::gui

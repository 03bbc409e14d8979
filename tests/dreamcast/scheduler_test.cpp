/*
 * Checks an event clock that counts cycles. A callback is registered once with add, armed with
 * schedule for an absolute cycle, and run from inside advanceTo, which shows it the event's own
 * time through now() and then leaves the clock at the requested target. Since add returns the id
 * before anything is armed, a callback can capture its own id by reference and arm itself again.
 */
#include "dreamcast/scheduler.hpp"

#include <gtest/gtest.h>

#include <string>

namespace dm::dreamcast {
namespace {

TEST(SchedulerTest, EventsFireEarliestFirstAtTheirOwnTime) {
    Scheduler scheduler;
    std::string log;
    Scheduler::EventId a = 0;
    Scheduler::EventId b = 0;
    a = scheduler.add([&] { log += "a@" + std::to_string(scheduler.now()) + " "; });
    b = scheduler.add([&] { log += "b@" + std::to_string(scheduler.now()) + " "; });
    scheduler.schedule(a, 300);
    scheduler.schedule(b, 100);
    EXPECT_EQ(scheduler.next(), 100u);
    scheduler.advanceTo(250);
    EXPECT_EQ(log, "b@100 ");
    EXPECT_EQ(scheduler.now(), 250u);
    scheduler.advanceTo(1000);
    EXPECT_EQ(log, "b@100 a@300 ");
    EXPECT_EQ(scheduler.next(), kNever);
}

TEST(SchedulerTest, AnEventMayScheduleItselfAgainAndTheClockNeverGoesBack) {
    Scheduler scheduler;
    int fired = 0;
    Scheduler::EventId tick = 0;
    tick = scheduler.add([&] {
        ++fired;
        scheduler.schedule(tick, scheduler.now() + 10);
    });
    scheduler.schedule(tick, 10);
    scheduler.advanceTo(95);
    // The event runs at 10, 20 and so on up to 90; the tenth, at 100, lies beyond 95 and stays
    // pending.
    EXPECT_EQ(fired, 9);
    EXPECT_EQ(scheduler.next(), 100u);
    scheduler.advanceTo(50);
    EXPECT_EQ(scheduler.now(), 95u);
    scheduler.cancel(tick);
    scheduler.advanceTo(500);
    EXPECT_EQ(fired, 9);
    EXPECT_FALSE(scheduler.scheduled(tick));
}

TEST(SchedulerTest, AnEventScheduledInThePastFiresAtTheNextAdvanceAtTheCurrentTime) {
    Scheduler scheduler;
    Cycles firedAt = 0;
    const Scheduler::EventId late = scheduler.add([&] { firedAt = scheduler.now(); });
    scheduler.advanceTo(400);
    scheduler.schedule(late, 100);
    // The target equals the current time, so this also shows that an advance of zero cycles still
    // runs an overdue event.
    scheduler.advanceTo(400);
    EXPECT_EQ(firedAt, 400u);
}

} // namespace
} // namespace dm::dreamcast

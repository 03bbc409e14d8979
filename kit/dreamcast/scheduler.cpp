#include "dreamcast/scheduler.hpp"

#include <utility>

namespace dm::dreamcast {

Scheduler::EventId Scheduler::add(std::function<void()> fire) {
    events_.push_back({std::move(fire), kNever});
    return static_cast<EventId>(events_.size() - 1);
}

void Scheduler::schedule(EventId event, Cycles at) { events_[event].at = at; }

void Scheduler::cancel(EventId event) { events_[event].at = kNever; }

Cycles Scheduler::current() const {
    // An event that fires while the clock catches up may read it again.
    if (catchUp_ && !catchingUp_) {
        catchingUp_ = true;
        catchUp_();
        catchingUp_ = false;
    }
    return now_;
}

Cycles Scheduler::next() const {
    Cycles earliest = kNever;
    for (const Event& event : events_) earliest = event.at < earliest ? event.at : earliest;
    return earliest;
}

void Scheduler::advanceTo(Cycles time) {
    // The events fire with the clock at their own time: one that reads the
    // clock must not have it caught up past that (and its blocks counted
    // twice) while this advance is under way.
    const bool wasCatchingUp = catchingUp_;
    catchingUp_ = true;
    for (;;) {
        Event* due = nullptr;
        for (Event& event : events_) {
            if (event.at <= time && (due == nullptr || event.at < due->at)) due = &event;
        }
        if (due == nullptr) break;
        if (due->at > now_) now_ = due->at;
        due->at = kNever;
        due->fire();
    }
    catchingUp_ = wasCatchingUp;
    if (time > now_) now_ = time;
}

} // namespace dm::dreamcast

#pragma once
// The machine's time: one clock in SH-4 cycles (200 MHz) that every device
// reads, and the events the devices schedule on it (a timer's underflow, the
// next vblank, the end of a DMA transfer). The CPU's loop advances the clock
// (scheduler.cpp fires what falls due); nothing here knows about the host's
// time, so the same program gives the same events run after run.
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

namespace dm::dreamcast {

/// SH-4 cycles since the machine started.
using Cycles = std::uint64_t;
inline constexpr Cycles kCpuHz = 200'000'000;
/// The peripheral clock (Pck) that the on-chip modules count from: a quarter
/// of the CPU's.
inline constexpr Cycles kPeripheralHz = kCpuHz / 4;
inline constexpr Cycles kNever = std::numeric_limits<Cycles>::max();

class Scheduler {
public:
    using EventId = unsigned;

    /// Registers an event kind; `fire` runs when it falls due, with the clock
    /// at its time. A fired event is no longer scheduled (fire may schedule
    /// it again).
    EventId add(std::function<void()> fire);
    /// Schedules (or moves) the event to `at`; a time already past fires at
    /// the next advance.
    void schedule(EventId event, Cycles at);
    void cancel(EventId event);
    bool scheduled(EventId event) const { return events_[event].at != kNever; }

    Cycles now() const { return now_; }
    /// The clock brought up to the CPU's work so far, for a device that the
    /// CPU reads or writes between two of the machine's turns (a timer's
    /// count, the beam's line): the source set below moves the clock first.
    Cycles current() const;
    /// What brings the clock up to date for current(); it calls advanceTo.
    void setCatchUp(std::function<void()> catchUp) { catchUp_ = std::move(catchUp); }
    /// The time of the earliest scheduled event, or kNever.
    Cycles next() const;
    /// Moves the clock to `time` (never back), firing on the way every
    /// event due at or before it, earliest first, each at its own time.
    void advanceTo(Cycles time);

private:
    struct Event {
        std::function<void()> fire;
        Cycles at = kNever;
    };
    std::vector<Event> events_;
    Cycles now_ = 0;
    std::function<void()> catchUp_;
    mutable bool catchingUp_ = false;
};

} // namespace dm::dreamcast

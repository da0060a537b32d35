// When a timer that ticks on the wall clock's boundaries should wake. The timer arms one
// wake-up per tick, afresh each time from the current time, so ticks never drift, never pile
// up after the process was stopped, and realign by themselves after the clock was changed.
#pragma once

#include <chrono>

namespace TickSchedule {

using Clock = std::chrono::system_clock;
using TimePoint = std::chrono::time_point<Clock, std::chrono::nanoseconds>;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Boundaries are the whole multiples of the interval since the epoch; an interval below a
// millisecond counts as one millisecond.

// The first tick: the boundary nearest to one interval after the timer starts, so it comes
// between half an interval and one and a half intervals after the start.
TimePoint FirstTick(TimePoint now, milliseconds interval);

// What to do on a wake-up that was aimed at `target`.
struct Wake {
    bool tick;         // run the handler now
    TimePoint target;  // the boundary to wake at next
};

// A wake-up at or after its target ticks and aims at the next boundary after now. One that
// comes a little early (the clock was slewed, or set back by less than a quarter interval)
// sleeps the rest without ticking, so a second is never shown twice. One that comes far too
// early means the clock was set back: it ticks at once, to show the new time, and realigns.
Wake OnWake(TimePoint now, TimePoint target, milliseconds interval);

// The boundary strictly after now.
TimePoint NextBoundary(TimePoint now, milliseconds interval);

}  // namespace TickSchedule

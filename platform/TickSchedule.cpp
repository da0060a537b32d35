#include "TickSchedule.h"

namespace TickSchedule {

namespace {

// Boundaries are whole multiples of the interval since the epoch, so an interval of a second
// ticks on the second. Floor division keeps times before the epoch right too.
nanoseconds floorTo(nanoseconds t, nanoseconds step)
{
    auto q = t / step;
    if (t % step < nanoseconds::zero())
        --q;
    return q * step;
}

// An interval below a millisecond is taken as one, as the timer itself does: a zero step
// would divide by zero, and a negative one would run the boundaries backwards.
nanoseconds stepOf(milliseconds interval)
{
    return interval < milliseconds(1) ? milliseconds(1) : interval;
}

}  // namespace

TimePoint NextBoundary(TimePoint now, milliseconds interval)
{
    const nanoseconds step = stepOf(interval);
    return TimePoint(floorTo(now.time_since_epoch(), step) + step);
}

TimePoint FirstTick(TimePoint now, milliseconds interval)
{
    const nanoseconds step = stepOf(interval);
    const nanoseconds due = now.time_since_epoch() + step;
    return TimePoint(floorTo(due + step / 2, step));
}

Wake OnWake(TimePoint now, TimePoint target, milliseconds interval)
{
    if (now >= target)
        return {true, NextBoundary(now, interval)};
    if (target - now <= stepOf(interval) / 4)
        return {false, target};
    return {true, NextBoundary(now, interval)};
}

}  // namespace TickSchedule

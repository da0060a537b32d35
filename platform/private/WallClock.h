// The system's real-time clock, read in one place: Now() makes the local date and time from it
// (unless a test gave Now() a clock of its own), and the tick source aims its wake-ups by it.
#pragma once

#include <ctime>

#include "TDateTime.h"
#include "TickSchedule.h"

// The real-time clock as it reads now, whatever source Now() was given: seconds since the
// epoch and the nanoseconds into the second.
timespec WallClockReading();

// The same reading as a point in time, to the nanosecond, for the tick schedule.
inline TickSchedule::TimePoint WallClockNow()
{
    const timespec ts = WallClockReading();
    return TickSchedule::TimePoint(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
}

// The reading as local date and time, to the millisecond, in the time zone last read.
TDateTime WallClockLocalTime();
// The same for any reading.
TDateTime LocalTimeOf(const timespec& reading);

// Reads the time zone again, from TZ and the file it names (or /etc/localtime without TZ),
// even where the C library would take the file for unchanged. For whoever changed either:
// the zone watch when a zone file changes, a test that sets TZ. Local time keeps the zone it
// read last until then.
void ReadTimeZoneAgain();

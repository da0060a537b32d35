#include "WallClock.h"

#include <cstdlib>
#include <string>

using namespace std::chrono;

timespec WallClockReading()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

void ReadTimeZoneAgain()
{
    // tzset() reads the zone file again when, without TZ, /etc/localtime has become another file
    // or one written in a later second; but with TZ naming a file, only when TZ's text changed.
    // So TZ names a rule without a file for a moment. Changing a variable that is there already
    // replaces its entry in place: the environment's array, which other threads may be reading,
    // stays where it is.
    if (const char* tz = std::getenv("TZ"); tz != nullptr) {
        const std::string zone = tz;
        setenv("TZ", "UTC0", 1);
        tzset();
        setenv("TZ", zone.c_str(), 1);
    }
    tzset();
}

TDateTime WallClockLocalTime() { return LocalTimeOf(WallClockReading()); }

TDateTime LocalTimeOf(const timespec& ts)
{
    const auto millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
    const time_t seconds = ts.tv_sec;
    // localtime_r reads the zone at its first call and never again by itself (no look at TZ,
    // no stat of the zone file): a tick converts and makes no system call. The zone watch
    // (WallClockZone) reads it again when it changes.
    tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // Out of the C library's range: give the clock's own reading rather than nothing.
        return TDateTime{local_time<milliseconds>{milliseconds{static_cast<long long>(seconds) * 1000 + millisecond}}};
    }
    // A leap second (tm_sec 60) carries into the next minute.
    return TDateTime::FromParts(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec,
                                millisecond);
}

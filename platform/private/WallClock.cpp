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
    // tzset() reads a zone file again only when TZ names another zone than it did last time, or,
    // without TZ, when /etc/localtime has become another file or one written in a later second.
    // So for a moment the zone is a rule that names no file, and then the zone it really is.
    const char* tz = std::getenv("TZ");
    const bool named = tz != nullptr;
    const std::string zone = named ? tz : "";
    setenv("TZ", "UTC0", 1);
    tzset();
    if (named)
        setenv("TZ", zone.c_str(), 1);
    else
        unsetenv("TZ");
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

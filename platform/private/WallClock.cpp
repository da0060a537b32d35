#include "WallClock.h"

#include <cstdlib>
#include <mutex>
#include <string>

using namespace std::chrono;

timespec WallClockReading()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

namespace {

// Local time for seconds since the epoch, in the time zone as it is now. Reading the time zone
// afresh stats /etc/localtime, a system call on every tick for nothing: a changed TZ is taken at
// once, a changed system zone at the next minute of the clock. Converting is a look through the
// zone's rules; a clock asks each second, so a minute is converted once, at its first and last
// seconds, and when both lie in one local minute of the same offset, its seconds are counted on
// from the first.
bool localTime(time_t seconds, tm& local)
{
    static std::mutex mutex;
    static time_t lastMinute = -1;
    static std::string lastTz;
    static bool hadTz = false;
    static bool counted = false;  // the last minute's seconds are counted from its first
    static tm first{};
    const std::lock_guard lock(mutex);
    const char* tz = std::getenv("TZ");
    const time_t minute = seconds / 60 - (seconds % 60 < 0 ? 1 : 0);
    if (minute != lastMinute || (tz != nullptr) != hadTz || (tz && lastTz != tz)) {
        lastMinute = minute;
        hadTz = tz != nullptr;
        lastTz = tz ? tz : "";
        tzset();
        const time_t start = minute * 60, end = start + 59;
        tm last{};
        // Seconds 0 and 59 of one local minute at one offset: no change of zone or leap second
        // falls between them.
        counted = localtime_r(&start, &first) && localtime_r(&end, &last) && first.tm_sec == 0 &&
                  last.tm_sec == 59 && last.tm_min == first.tm_min && last.tm_hour == first.tm_hour &&
                  last.tm_mday == first.tm_mday && last.tm_gmtoff == first.tm_gmtoff;
    }
    if (!counted)
        return localtime_r(&seconds, &local) != nullptr;
    local = first;
    local.tm_sec = static_cast<int>(seconds - minute * 60);
    return true;
}

}  // namespace

TDateTime WallClockLocalTime() { return LocalTimeOf(WallClockReading()); }

TDateTime LocalTimeOf(const timespec& ts)
{
    const auto millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
    const time_t seconds = ts.tv_sec;
    tm local{};
    if (!localTime(seconds, local)) {
        // Out of the C library's range: give the clock's own reading rather than nothing.
        return TDateTime{local_time<milliseconds>{milliseconds{static_cast<long long>(seconds) * 1000 + millisecond}}};
    }
    // A leap second (tm_sec 60) carries into the next minute.
    return TDateTime::FromParts(local.tm_year + 1900, static_cast<unsigned>(local.tm_mon + 1),
                                static_cast<unsigned>(local.tm_mday), local.tm_hour, local.tm_min, local.tm_sec,
                                millisecond);
}

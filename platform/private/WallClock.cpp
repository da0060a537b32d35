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

// Reading the time zone afresh stats /etc/localtime, a system call on every tick for nothing:
// a changed TZ is taken at once, a changed system zone at the next minute of the clock.
void followTimeZone(time_t seconds)
{
    static std::mutex mutex;
    static time_t lastMinute = -1;
    static std::string lastTz;
    static bool hadTz = false;
    const std::lock_guard lock(mutex);
    const char* tz = std::getenv("TZ");
    const time_t minute = seconds / 60;
    if (minute == lastMinute && (tz != nullptr) == hadTz && (!tz || lastTz == tz))
        return;
    lastMinute = minute;
    hadTz = tz != nullptr;
    lastTz = tz ? tz : "";
    tzset();
}

}  // namespace

TDateTime WallClockLocalTime()
{
    const timespec ts = WallClockReading();
    const auto millisecond = static_cast<int>(ts.tv_nsec / 1'000'000);
    const time_t seconds = ts.tv_sec;
    followTimeZone(seconds);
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

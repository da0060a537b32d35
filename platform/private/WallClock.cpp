#include "WallClock.h"

#include <unistd.h>  // environ

#include <cstring>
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

// The TZ variable, looked at each second without a walk over the whole environment, which a
// desktop session makes long. The environment changes through setenv, putenv and unsetenv, or a
// new array: an entry that changes gets a new pointer (or, put by putenv, new text), a new one is
// added at the end, and the entries after a removed one move down. So while the array is the
// same and TZ's slot holds the same entry with the same text (or, with no TZ, the array ends
// where it did, after the same entry), TZ is as it was.
class TzVariable {
public:
    // Whether TZ may differ from the last look; full: reads it again in any case.
    bool Changed(bool full)
    {
        if (!full && array_ != nullptr && array_ == environ && stillSo())
            return false;
        return readAgain();
    }

private:
    bool stillSo() const
    {
        if (present_)
            return array_[slot_] == entry_ && text_ == entry_;
        return array_[slot_] == nullptr && (slot_ == 0 || array_[slot_ - 1] == entry_);
    }

    // Finds TZ's entry as getenv does, the first that names it, and tells whether its text changed.
    bool readAgain()
    {
        array_ = environ;
        slot_ = 0;
        bool found = false;
        for (; array_ != nullptr && array_[slot_] != nullptr; ++slot_)
            if (std::strncmp(array_[slot_], "TZ=", 3) == 0) {
                found = true;
                break;
            }
        entry_ = found ? array_[slot_] : slot_ > 0 ? array_[slot_ - 1] : nullptr;
        const bool changed = found != present_ || (found && text_ != entry_);
        present_ = found;
        if (changed)
            text_ = found ? entry_ : "";
        return changed;
    }

    char** array_ = nullptr;
    std::size_t slot_ = 0;         // TZ's entry, or without one the array's end
    const char* entry_ = nullptr;  // the entry there, or without TZ the last one before the end
    bool present_ = false;
    std::string text_;  // the whole entry, "TZ=..."
};

// Local time for seconds since the epoch, in the time zone as it is now. Reading the time zone
// afresh stats /etc/localtime, a system call on every tick for nothing: a changed TZ is taken at
// once, a changed system zone at the next minute of the clock (when TZ is also read in full).
// Converting is a look through the zone's rules; a clock asks each second, so a minute is
// converted once, at its first and last seconds, and when both lie in one local minute of the
// same offset, its seconds are counted on from the first.
bool localTime(time_t seconds, tm& local)
{
    static std::mutex mutex;
    static TzVariable tz;
    static time_t lastMinute = -1;
    static bool counted = false;  // the last minute's seconds are counted from its first
    static tm first{};
    const std::lock_guard lock(mutex);
    const time_t minute = seconds / 60 - (seconds % 60 < 0 ? 1 : 0);
    const bool newMinute = minute != lastMinute;
    if (tz.Changed(newMinute) || newMinute) {
        lastMinute = minute;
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

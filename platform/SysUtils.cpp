/*
 * Gives the current time from a replaceable source, which the mutex guards for both functions.
 */
#include "SysUtils.h"

#include <mutex>
#include <utility>

#include "private/WallClock.h"

namespace {

std::mutex nowMutex;
std::function<TDateTime()> nowSource;  // empty: the system clock

}  // namespace

TDateTime Now()
{
    // The source is copied under the lock and called after its release, so it may itself call
    // SetNowSource without deadlock.
    std::function<TDateTime()> source;
    {
        const std::lock_guard lock(nowMutex);
        source = nowSource;
    }
    return source ? source() : WallClockLocalTime();
}

std::function<TDateTime()> SetNowSource(std::function<TDateTime()> source)
{
    const std::lock_guard lock(nowMutex);
    return std::exchange(nowSource, std::move(source));
}

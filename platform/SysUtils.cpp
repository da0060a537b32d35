/*
 * Both functions share one time source: SetNowSource swaps it, and Now consults it at each call.
 */
#include "SysUtils.h"

#include <utility>

#include "private/WallClock.h"

namespace {

std::function<TDateTime()> nowSource;  // empty: the system clock

}  // namespace

TDateTime Now()
{
    return nowSource ? nowSource() : WallClockLocalTime();
}

std::function<TDateTime()> SetNowSource(std::function<TDateTime()> source)
{
    return std::exchange(nowSource, std::move(source));
}

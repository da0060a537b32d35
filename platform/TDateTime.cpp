#include "TDateTime.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace std::chrono;

using LocalMs = local_time<milliseconds>;

constexpr LocalMs FirstValue = local_days{year::min() / January / 1};
constexpr LocalMs LastValue = local_days{year::max() / December / 31} + days{1} - milliseconds{1};

LocalMs clamped(LocalMs value) { return std::clamp(value, FirstValue, LastValue); }

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Days from 1970-01-01 to the first of a month in the proleptic Gregorian calendar, for any year
// an int64 count of days can hold (std::chrono::year stops at 32767).
constexpr std::int64_t daysToFirstOfMonth(std::int64_t y, unsigned m)
{
    y -= m <= 2;  // count from March, so that the leap day ends the year
    const std::int64_t era = floorDiv(y, 400);
    const auto yearOfEra = static_cast<unsigned>(y - era * 400);         // 0..399
    const unsigned dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;  // from 1 March
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

static_assert(daysToFirstOfMonth(1970, 1) == 0);
static_assert(daysToFirstOfMonth(2000, 3) == 11'017);

// Years this far out stay outside -32767..32767 whatever the other parts add (the day adds at
// most about 11.8 million years, the hours take away at most about 0.25 million), and their
// milliseconds still fit an int64.
constexpr std::int64_t FarYear = 20'000'000;

}  // namespace

TDateTime TDateTime::FromParts(int y, unsigned m, unsigned d, int hour, int minute, int second, int millisecond)
{
    // Months first, so that the days are counted from the first of a real month.
    const std::int64_t monthIndex = static_cast<std::int64_t>(m) - 1;  // 0 = January
    const std::int64_t yearCarry = floorDiv(monthIndex, 12);
    const auto monthOfYear = static_cast<unsigned>(monthIndex - yearCarry * 12 + 1);
    // The year is only narrowed to where it cannot come back into range; the value is clamped
    // at the end, so that parts carrying back into range (day 0 of 32768) still count.
    const std::int64_t fullYear = std::clamp<std::int64_t>(y + yearCarry, -FarYear, FarYear);
    const std::int64_t firstOfMonth = daysToFirstOfMonth(fullYear, monthOfYear) * 86'400'000;

    // Every part fits an int64 count of milliseconds with room to spare: at most about 6.3e17
    // for the month, 3.7e17 for the days and 7.8e15 for the hours, against 9.2e18.
    const std::int64_t offset =
        (static_cast<std::int64_t>(d) - 1) * 86'400'000 + static_cast<std::int64_t>(hour) * 3'600'000 +
        static_cast<std::int64_t>(minute) * 60'000 + static_cast<std::int64_t>(second) * 1'000 + millisecond;
    return TDateTime{clamped(LocalMs{milliseconds{firstOfMonth + offset}})};
}

year_month_day TDateTime::Date() const { return year_month_day{floor<days>(clamped(Value))}; }

weekday TDateTime::DayOfWeek() const { return weekday{floor<days>(clamped(Value))}; }

hh_mm_ss<milliseconds> TDateTime::TimeOfDay() const
{
    const LocalMs value = clamped(Value);
    return hh_mm_ss<milliseconds>{value - floor<days>(value)};
}

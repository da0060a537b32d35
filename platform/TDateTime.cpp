#include "TDateTime.h"

#include <algorithm>
#include <cstdint>

namespace {

using namespace std::chrono;

using LocalMs = local_time<milliseconds>;

constexpr LocalMs FirstValue = local_days{year::min() / January / 1};
constexpr LocalMs LastValue = local_days{year::max() / December / 31} + days{1} - milliseconds{1};

LocalMs Clamped(LocalMs value) { return std::clamp(value, FirstValue, LastValue); }

constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

TDateTime TDateTime::FromParts(int y, unsigned m, unsigned d, int hour, int minute, int second, int millisecond) {
    // Months first, so that the days are counted from the first of a real month.
    const std::int64_t monthIndex = static_cast<std::int64_t>(m) - 1;  // 0 = January
    const std::int64_t yearCarry = FloorDiv(monthIndex, 12);
    const auto monthOfYear = static_cast<unsigned>(monthIndex - yearCarry * 12 + 1);
    const std::int64_t fullYear = std::clamp<std::int64_t>(y + yearCarry, int{year::min()}, int{year::max()});
    const local_days firstOfMonth{year{static_cast<int>(fullYear)} / month{monthOfYear} / 1};

    // Every part fits an int64 count of milliseconds with room to spare: at most about 3.7e17
    // for the days and 7.8e15 for the hours, against 9.2e18.
    const std::int64_t offset = (static_cast<std::int64_t>(d) - 1) * 86'400'000 +
                                static_cast<std::int64_t>(hour) * 3'600'000 +
                                static_cast<std::int64_t>(minute) * 60'000 + static_cast<std::int64_t>(second) * 1'000 +
                                millisecond;
    const LocalMs value = LocalMs{firstOfMonth} + milliseconds{offset};
    return TDateTime{Clamped(value)};
}

year_month_day TDateTime::Date() const { return year_month_day{floor<days>(Clamped(Value))}; }

weekday TDateTime::DayOfWeek() const { return weekday{floor<days>(Clamped(Value))}; }

hh_mm_ss<milliseconds> TDateTime::TimeOfDay() const {
    const LocalMs value = Clamped(Value);
    return hh_mm_ss<milliseconds>{value - floor<days>(value)};
}

/*
 * Finds a date's era in a small table of first days and counts the year from it.
 */
#include "JapaneseEra.h"

#include <array>

using namespace std::chrono;

namespace {

// Must stay in ascending order: EraOf searches from the back and takes the first era already
// begun.
constexpr std::array<JapaneseEra, 5> Eras = {{
    {1868y / January / 1, "M", "明", "明治"},
    {1912y / July / 30, "T", "大", "大正"},
    {1926y / December / 25, "S", "昭", "昭和"},
    {1989y / January / 8, "H", "平", "平成"},
    {2019y / May / 1, "R", "令", "令和"},
}};

}  // namespace

const JapaneseEra* EraOf(year_month_day date)
{
    for (auto era = Eras.rbegin(); era != Eras.rend(); ++era)
        if (era->FirstDay <= date)
            return &*era;
    return nullptr;
}

int EraYearOf(year_month_day date)
{
    const int calendarYear = static_cast<int>(date.year());
    const JapaneseEra* era = EraOf(date);
    // 2019-04-30 gives 2019 - 1989 + 1 = 31; a day later the new era gives 1.
    return era == nullptr ? calendarYear : calendarYear - static_cast<int>(era->FirstDay.year()) + 1;
}

// The Japanese eras from 明治 on, for dates and the year within their era.
#pragma once

#include <chrono>
#include <string_view>

// A Japanese era and the day it began.
struct JapaneseEra {
    std::chrono::year_month_day FirstDay;
    std::string_view Initial;     // Latin initial: "H"
    std::string_view FirstKanji;  // "平"
    std::string_view Name;        // "平成"
};

// The era a date falls in (its first day already belongs to it), or nullptr before 明治
// (1868-01-01).
const JapaneseEra* EraOf(std::chrono::year_month_day date);

// The year within the date's era, turning over on 1 January: calendar year - the era's first
// calendar year + 1. Before 明治, the calendar year itself.
int EraYearOf(std::chrono::year_month_day date);

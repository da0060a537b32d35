// A local date and time of day, to the millisecond, with no time zone attached: the value the
// program's clock face and date texts are made from.
#pragma once

#include <chrono>

struct TDateTime {
    std::chrono::local_time<std::chrono::milliseconds> Value{};

    // The date and time from its parts. Parts out of their usual range carry over, as the C
    // library's mktime does: month 13 is January of the next year, day 0 the last day of the
    // month before, hour 24 midnight of the next day. Years are kept to -32767..32767, the
    // range std::chrono::year holds; a result outside it is clamped to its first or last
    // millisecond.
    static TDateTime FromParts(int year, unsigned month, unsigned day, int hour = 0, int minute = 0, int second = 0,
                               int millisecond = 0);

    // The parts of the value. A Value outside the years -32767..32767 reads as the first or
    // last millisecond of that range, so these never overflow.
    std::chrono::year_month_day Date() const;
    std::chrono::weekday DayOfWeek() const;  // counted from Sunday (c_encoding() 0 = Sunday)
    std::chrono::hh_mm_ss<std::chrono::milliseconds> TimeOfDay() const;

    friend bool operator==(const TDateTime&, const TDateTime&) = default;
};

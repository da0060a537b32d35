// The clock and the date/time formatter.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "Exceptions.h"  // String
#include "TDateTime.h"
#include "TFormatSettings.h"

// The current local date and time, read afresh from the system clock on each call (or from
// the source installed by SetNowSource).
TDateTime Now();

// Makes Now() return what source returns: tests install a fixed clock with it. An empty
// function restores the system clock. Returns the source it replaced, so it can be put back.
std::function<TDateTime()> SetNowSource(std::function<TDateTime()> source);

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

// Formats a date and time by a pattern, read left to right. A run of one letter in one case is
// one element; the letter itself ignores case ("dD" is "d" then "D"; "DD" is "dd").
//   d dd        day, without / with a leading zero
//   ddd dddd    English day name, short / long ("Sun", "Sunday")
//   ddddd       the date by ShortDateFormat; dddddd (and any longer run) by LongDateFormat
//   aaa aaaa    Japanese day name, short / long ("日", "日曜日"; longer runs as aaaa)
//   m mm        month, without / with a leading zero; right after an hour element (other
//               letters reset this, text between does not) the minutes instead
//   mmm mmmm    English month name, short / long (longer runs as mmmm)
//   y yy        last two digits of the year; yyy and longer: the full year, at least 4 digits
//   e ee        year within the era, without / with a leading zero (longer runs as ee)
//   g gg ggg    era: Latin initial / first kanji / full name (longer runs as ggg); empty
//               before 明治, when e is the calendar year
//   h hh        hour, without / with a leading zero; 1..12 when the pattern has any am/pm,
//               ampm or a/p element, else 0..23
//   n nn        minutes; s ss seconds; z milliseconds, zz and longer with three digits
//               (a run longer than two acts as the two-letter element)
//   t tt        the time by ShortTimeFormat / LongTimeFormat (longer runs as tt)
//   c           the date by ShortDateFormat, then a blank and the time by LongTimeFormat
//               unless it is exactly midnight (a run of c's prints this once)
//   am/pm a/p   "am"/"pm" or "a"/"p", in the letters' case as written ("AM/pm" gives "AM"
//               or "pm"); ampm (any case) TimeAMString or TimePMString. Hours 0..11 are am.
//   /           DateSeparator; ':' TimeSeparator
//   "..." '...' the text inside (an unclosed quote runs to the end of the pattern)
// Any other character prints itself, and so do other letters and the single letters a, aa.
// Invalid UTF-8 in the pattern or the settings prints as U+FFFD, so the result is always valid
// UTF-8.
//
// The named patterns are user settings and may name themselves: an element that would expand
// a date pattern (ddddd, dddddd, c) met inside a named pattern prints the date by "m/d/yy"
// instead, and t or tt met inside a time pattern prints by the default "h:mm AMPM" or
// "h:mm:ss AMPM". Nesting is so at most three deep, and the text stays linear in the length
// of the pattern.
String FormatDateTime(std::string_view pattern, const TDateTime& value);  // by FormatSettings
String FormatDateTime(std::string_view pattern, const TDateTime& value, const TFormatSettings& settings);

// The date/time formatter: a pattern language of letters, run by run, over a date and time.
#pragma once

#include <string_view>

#include "Exceptions.h"  // String
#include "TDateTime.h"
#include "TFormatSettings.h"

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

// The regional settings the date and time texts are formatted with, as read from the [intl]
// section of the regional settings file. Lengths are limits in CP932 bytes.
#pragma once

#include <cstddef>

#include "Exceptions.h"  // String

class TProfile;

struct TFormatSettings {
    static constexpr std::size_t MaxShortDateFormatBytes = 15;
    static constexpr std::size_t MaxTimeMarkerBytes = 7;
    static constexpr std::size_t MaxTimeFormatBytes = 31;

    String ShortDateFormat = "m/d/yy";              // sShortDate
    String LongDateFormat = "dddd, mmmm d, yyyy";   // not in the settings file
    String ShortTimeFormat = "h:mm AMPM";           // built by BuildTimeFormats()
    String LongTimeFormat = "h:mm:ss AMPM";         // built by BuildTimeFormats()
    String DateSeparator = "/";                     // sDate: one character
    String TimeSeparator = ":";                     // sTime: one character
    String TimeAMString = "am";                     // s1159
    String TimePMString = "pm";                     // s2359
    int TimeFormat24 = 0;                           // iTime: 0 = 12-hour clock, other = 24-hour
    int TimeMarkerPrefix = 0;                       // iTimePrefix: 12-hour marker 0 = behind, other = in front
    int TimeLeadingZero = 0;                        // iTLZero: 0 = "h", other = "hh"

    // Sets ShortTimeFormat and LongTimeFormat from TimeFormat24, TimeMarkerPrefix and
    // TimeLeadingZero: the marker ("AMPM") in front or behind with the 12-hour clock, the hour
    // with or without its leading zero, then ":mm" and, in the long form, ":ss". The ':' in them
    // prints TimeSeparator.
    void BuildTimeFormats();

    static TFormatSettings Defaults();

    // The settings from the "intl" section of a profile. A missing key keeps its default; so
    // does an empty sDate or sTime. Texts longer than their limits are cut at a character.
    static TFormatSettings FromProfile(const TProfile& profile);
};

// The program's settings. Start-up assigns them once, from the regional settings file; until
// then they are the defaults.
extern TFormatSettings FormatSettings;

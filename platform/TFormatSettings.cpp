/*
 * Turns the regional settings of a profile into the formats, separators and markers for date and
 * time texts. Both factories start from the member defaults, and FromProfile then replaces what
 * the profile supplies. The time formats are derived, not read, so they are built last.
 */
#include "TFormatSettings.h"

#include "Cp932.h"
#include "TProfile.h"

TFormatSettings FormatSettings = TFormatSettings::Defaults();

namespace {

constexpr std::string_view Section = "intl";

// The first whole character of a value, or fallback when the key is missing or empty.
String firstCharacter(const std::optional<String>& value, std::string_view fallback)
{
    if (!value || value->empty())
        return String(fallback);
    // A character can take several bytes: "年/" yields the three bytes of "年".
    const Utf8Char c = DecodeUtf8(*value, 0);
    return value->substr(0, c.length);
}

String timeFormat(const TFormatSettings& s, bool withSeconds)
{
    // The marker's place counts only with the 12-hour clock. Prefix 1 and leading zero 1 give
    // "AMPM hh:mm:ss" there, but "hh:mm:ss" with the 24-hour clock.
    const bool twelveHour = s.TimeFormat24 == 0;
    String format;
    if (twelveHour && s.TimeMarkerPrefix != 0)
        format += "AMPM ";
    format += s.TimeLeadingZero != 0 ? "hh" : "h";
    format += withSeconds ? ":mm:ss" : ":mm";
    if (twelveHour && s.TimeMarkerPrefix == 0)
        format += " AMPM";
    return CutToCp932Bytes(format, TFormatSettings::MaxTimeFormatBytes);
}

}  // namespace

void TFormatSettings::BuildTimeFormats()
{
    ShortTimeFormat = timeFormat(*this, false);
    LongTimeFormat = timeFormat(*this, true);
}

TFormatSettings TFormatSettings::Defaults()
{
    TFormatSettings s;
    s.BuildTimeFormats();
    return s;
}

TFormatSettings TFormatSettings::FromProfile(const TProfile& profile)
{
    TFormatSettings s;
    // An empty value that is present replaces the default here, unlike the separators below.
    if (auto v = profile.ReadString(Section, "sShortDate"))
        s.ShortDateFormat = CutToCp932Bytes(*v, MaxShortDateFormatBytes);
    s.DateSeparator = firstCharacter(profile.ReadString(Section, "sDate"), s.DateSeparator);
    s.TimeSeparator = firstCharacter(profile.ReadString(Section, "sTime"), s.TimeSeparator);
    s.TimeFormat24 = profile.ReadInteger(Section, "iTime", s.TimeFormat24);
    s.TimeMarkerPrefix = profile.ReadInteger(Section, "iTimePrefix", s.TimeMarkerPrefix);
    s.TimeLeadingZero = profile.ReadInteger(Section, "iTLZero", s.TimeLeadingZero);
    if (auto v = profile.ReadString(Section, "s1159"))
        s.TimeAMString = CutToCp932Bytes(*v, MaxTimeMarkerBytes);
    if (auto v = profile.ReadString(Section, "s2359"))
        s.TimePMString = CutToCp932Bytes(*v, MaxTimeMarkerBytes);
    // Must follow the three integers above; otherwise the formats would keep their 12-hour
    // defaults.
    s.BuildTimeFormats();
    return s;
}

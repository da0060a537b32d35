// The date formatter with arbitrary patterns and settings. The input is split at NUL bytes
// into the pattern, the short date pattern, the long time pattern, the date separator, the
// time separator and the two time markers; the first two bytes move the date. The settings
// are cut to the lengths the settings file can give them. Nothing may crash or hang, and the
// text must be valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "Cp932.h"
#include "DateTimeFormat.h"
#include "TFormatSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    int dayOffset = 0;
    if (input.size() >= 2) {
        dayOffset = (static_cast<unsigned char>(input[0]) << 8 | static_cast<unsigned char>(input[1])) - 32768;
        input.remove_prefix(2);
    }
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = input.find('\0', start);
        parts.push_back(input.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    parts.resize(7);

    TFormatSettings settings = TFormatSettings::Defaults();
    const auto set = [](String& setting, std::string_view value, std::size_t maxBytes) {
        if (!value.empty())
            setting = CutToCp932Bytes(String(value), maxBytes);
    };
    set(settings.ShortDateFormat, parts[1], TFormatSettings::MaxShortDateFormatBytes);
    set(settings.LongTimeFormat, parts[2], TFormatSettings::MaxTimeFormatBytes);
    set(settings.DateSeparator, parts[3], 2);  // one character, double-byte at most
    set(settings.TimeSeparator, parts[4], 2);
    set(settings.TimeAMString, parts[5], TFormatSettings::MaxTimeMarkerBytes);
    set(settings.TimePMString, parts[6], TFormatSettings::MaxTimeMarkerBytes);
    // Days around 1996-05-12 in either direction: eras, leap years and the years before 明治.
    const TDateTime value = TDateTime::FromParts(1996, 5, 12 + dayOffset, 23, 59, 59, 999);
    const String text = FormatDateTime(parts[0], value, settings);
    if (!IsValidUtf8(text))
        std::abort();  // the formatter let invalid UTF-8 out
    return 0;
}

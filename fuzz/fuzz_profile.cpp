// A regional settings file's bytes: read as a profile, turned into format settings, and used
// for the texts the program shows. Nothing may crash, hang or allocate without bound, and
// every text must come out as valid UTF-8.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Cp932.h"
#include "DateTimeFormat.h"
#include "TFormatSettings.h"
#include "TProfile.h"

namespace {

void RequireUtf8(const String& text)
{
    if (!IsValidUtf8(text))
        std::abort();  // the formatter let invalid UTF-8 out
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TProfile profile = TProfile::FromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
    const TFormatSettings settings = TFormatSettings::FromProfile(profile);
    if (settings.ShortDateFormat.size() > 4 * TFormatSettings::MaxShortDateFormatBytes ||
        settings.TimeAMString.size() > 4 * TFormatSettings::MaxTimeMarkerBytes ||
        settings.TimePMString.size() > 4 * TFormatSettings::MaxTimeMarkerBytes)
        std::abort();  // a setting escaped its byte limit
    const TDateTime sunday = TDateTime::FromParts(1996, 5, 12, 14, 5, 7);
    for (const char* pattern : {"tt", "mm/dd (aaa)", "ddddd", " mmm  d", "  aaaa", "ggg ee\"年\"", "c"})
        RequireUtf8(FormatDateTime(pattern, sunday, settings));
    return 0;
}

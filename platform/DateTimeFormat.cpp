/*
 * Turns a pattern into text in one pass: nextElement cuts off one element at a time, and Formatter
 * prints it from Parts, the date and time fields read once at the start. Elements that stand for a
 * whole date or time call format again on a pattern from the settings, all appending to the same
 * string. The inDate and inTime flags travel down these calls and switch to fixed patterns once a
 * named pattern is met inside another, which is what ends the recursion. The last letter element
 * is remembered per pattern, because m depends on it.
 */
#include "DateTimeFormat.h"

#include <array>
#include <charconv>

#include "Utf8.h"
#include "JapaneseEra.h"

using namespace std::chrono;

namespace {

// The day tables start at Sunday because they are indexed directly by Parts::weekday; a new table
// must keep that order.
constexpr std::array<std::string_view, 7> ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<std::string_view, 7> LongDayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                          "Thursday", "Friday", "Saturday"};
constexpr std::array<std::string_view, 7> ShortJapaneseDayNames = {"日", "月", "火", "水", "木", "金", "土"};
constexpr std::array<std::string_view, 7> LongJapaneseDayNames = {"日曜日", "月曜日", "火曜日", "水曜日",
                                                                  "木曜日", "金曜日", "土曜日"};
constexpr std::array<std::string_view, 12> ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::array<std::string_view, 12> LongMonthNames = {"January",   "February", "March",    "April",
                                                             "May",       "June",     "July",     "August",
                                                             "September", "October",  "November", "December"};

// What a named pattern turns into when it is met inside another named pattern.
constexpr std::string_view FallbackDateFormat = "m/d/yy";
constexpr std::string_view FallbackShortTimeFormat = "h:mm AMPM";
constexpr std::string_view FallbackLongTimeFormat = "h:mm:ss AMPM";

// Text and the two separators are the only kinds that leave the remembered last element alone, so
// in "h:m" the m still follows the hour.
enum class Kind {
    Text,     // prints text as it is
    Letters,  // a letter that is no element: prints as it is, but counts as an element
    DateSeparator,
    TimeSeparator,
    Day,
    JapaneseDay,
    Month,
    Year,
    EraYear,
    Era,
    Hour,
    Minute,
    Second,
    Millisecond,
    Time,
    DateTime,
    AmPmWritten,   // am/pm
    APWritten,     // a/p
    AmPmSettings,  // ampm
};

// The text is a view into the pattern being read, so an element must not outlive that pattern.
struct Element {
    Kind kind;
    std::size_t count;      // letters in the run
    std::string_view text;  // the element as written, or the text to print
};

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Only text is lowered, so prefix must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lowerAscii(text[i]) != prefix[i])
            return false;
    return true;
}

// Takes the letter already lowered. The count matters only for a, which needs a run of three to be
// a day name; the other letters sort out their run lengths when printed.
Kind letterKind(char lower, std::size_t count)
{
    switch (lower) {
    case 'd': return Kind::Day;
    case 'a': return count >= 3 ? Kind::JapaneseDay : Kind::Letters;
    case 'm': return Kind::Month;
    case 'y': return Kind::Year;
    case 'e': return Kind::EraYear;
    case 'g': return Kind::Era;
    case 'h': return Kind::Hour;
    case 'n': return Kind::Minute;
    case 's': return Kind::Second;
    case 'z': return Kind::Millisecond;
    case 't': return Kind::Time;
    case 'c': return Kind::DateTime;
    default: return Kind::Letters;
    }
}

// Reads the element at pos (pos < pattern.size()) and moves pos past it. Every call moves pos
// on by at least one byte.
Element nextElement(std::string_view pattern, std::size_t& pos)
{
    const std::string_view rest = pattern.substr(pos);
    const char c = rest.front();
    // Only the same quote character closes the text, so "it's" in double quotes keeps its
    // apostrophe. For "of"d the closing quote is at index 3: the text is the two letters between,
    // and pos moves on by 4 to the d. An empty pair gives empty text.
    if (c == '"' || c == '\'') {
        const std::size_t close = rest.find(c, 1);
        const std::string_view inner = rest.substr(
            1, close == std::string_view::npos ? std::string_view::npos : close - 1);
        pos = close == std::string_view::npos ? pattern.size() : pos + close + 1;
        return {Kind::Text, 1, inner};
    }
    if (c == '/') {
        ++pos;
        return {Kind::DateSeparator, 1, rest.substr(0, 1)};
    }
    if (c == ':') {
        ++pos;
        return {Kind::TimeSeparator, 1, rest.substr(0, 1)};
    }
    if (isAsciiLetter(c)) {
        const char lower = lowerAscii(c);
        // These three must be tried before the run is counted; otherwise the a would be taken
        // alone as a plain letter and the m after it as a month. The longer forms give a count of
        // 1 and keep the spelling, from which the am/pm and a/p cases later cut their half.
        if (lower == 'a') {
            if (startsWithIgnoringCase(rest, "am/pm")) {
                pos += 5;
                return {Kind::AmPmWritten, 1, rest.substr(0, 5)};
            }
            if (startsWithIgnoringCase(rest, "ampm")) {
                pos += 4;
                return {Kind::AmPmSettings, 1, rest.substr(0, 4)};
            }
            if (startsWithIgnoringCase(rest, "a/p")) {
                pos += 3;
                return {Kind::APWritten, 1, rest.substr(0, 3)};
            }
        }
        std::size_t count = 1;
        // Compares with c as written, not lowered, so a change of case ends the run: "mmMM" is two
        // elements of two letters, not one of four.
        while (count < rest.size() && rest[count] == c)
            ++count;
        pos += count;
        return {letterKind(lower, count), count, rest.substr(0, count)};
    }
    // Any other character prints itself, whole; an invalid byte is one character of its own.
    const std::size_t length = DecodeUtf8(pattern, pos).length;
    pos += length;
    return {Kind::Text, 1, rest.substr(0, length)};
}

bool isAmPm(Kind kind) { return kind == Kind::AmPmWritten || kind == Kind::APWritten || kind == Kind::AmPmSettings; }

// Scans with nextElement rather than searching the text, so an "am/pm" inside quotes doesn't
// switch the clock.
bool usesTwelveHourClock(std::string_view pattern)
{
    for (std::size_t pos = 0; pos < pattern.size();)
        if (isAmPm(nextElement(pattern, pos).kind))
            return true;
    return false;
}

// The sign comes first and isn't counted in minDigits: -5 with two digits gives "-05". A number
// longer than minDigits is printed whole.
void appendNumber(String& out, long long value, int minDigits)
{
    if (value < 0)
        out += '-';
    // Negating in unsigned arithmetic also works for the lowest long long, whose positive
    // counterpart doesn't fit in the signed type.
    const unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                   : static_cast<unsigned long long>(value);
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
    for (auto n = end - digits; n < minDigits; ++n)
        out += '0';
    out.append(digits, end);
}

// The value's parts, read once for the whole pattern.
struct Parts {
    year_month_day date;
    unsigned weekday;  // 0 = Sunday
    hh_mm_ss<milliseconds> time;

    // Exact to the millisecond: 00:00:00.001 is not midnight, so c prints the time for it.
    bool isMidnight() const { return time.to_duration() == milliseconds::zero(); }
    bool isMorning() const { return time.hours() < hours{12}; }
};

// Holds only references, so the output string, the parts and the settings must outlive it.
class Formatter {
public:
    Formatter(String& out, const Parts& value, const TFormatSettings& settings)
        : out_(out), value_(value), settings_(settings)
    {}

    // Formats one pattern. inDate/inTime: the pattern is (inside) a named date/time pattern.
    void format(std::string_view pattern, bool inDate, bool inTime)
    {
        // Decided for each pattern on its own. In "h tt" the h runs on the 24-hour clock even if
        // LongTimeFormat contains ampm, and that format's own h still uses twelve hours.
        const bool twelveHour = usesTwelveHourClock(pattern);
        Kind last = Kind::Text;  // the last letter element, for "m after h means minutes"
        for (std::size_t pos = 0; pos < pattern.size();) {
            const Element e = nextElement(pattern, pos);
            print(e, last, twelveHour, inDate, inTime);
            if (e.kind != Kind::Text && e.kind != Kind::DateSeparator && e.kind != Kind::TimeSeparator)
                last = e.kind;
        }
    }

private:
    // For text from the pattern or the settings, which may hold invalid UTF-8; the names in the
    // tables above are appended directly.
    void printText(std::string_view text) { AppendSanitizedUtf8(out_, text); }

    void formatDatePattern(std::string_view named, bool inDate, bool inTime)
    {
        // The fixed date pattern has no element that expands further, so a ShortDateFormat that
        // contains ddddd stops here instead of calling itself without end.
        if (inDate || inTime)
            format(FallbackDateFormat, true, inTime);
        else
            format(named, true, false);
    }

    void print(const Element& e, Kind last, bool twelveHour, bool inDate, bool inTime)
    {
        const auto& date = value_.date;
        const auto& time = value_.time;
        const std::size_t n = e.count;
        switch (e.kind) {
        case Kind::Text:
        case Kind::Letters: printText(e.text); break;
        case Kind::DateSeparator: printText(settings_.DateSeparator); break;
        case Kind::TimeSeparator: printText(settings_.TimeSeparator); break;
        case Kind::Day:
            if (n <= 2)
                appendNumber(out_, static_cast<unsigned>(date.day()), static_cast<int>(n));
            else if (n == 3)
                out_ += ShortDayNames[value_.weekday];
            else if (n == 4)
                out_ += LongDayNames[value_.weekday];
            else
                formatDatePattern(n == 5 ? settings_.ShortDateFormat : settings_.LongDateFormat, inDate, inTime);
            break;
        case Kind::JapaneseDay:
            out_ += n == 3 ? ShortJapaneseDayNames[value_.weekday] : LongJapaneseDayNames[value_.weekday];
            break;
        case Kind::Month: {
            // Looks at the last letter element, and a minute printed here is still remembered as
            // Month. In "h:mm mm" the first mm therefore gives minutes and the second the month.
            // Runs of three or more are month names even after an hour.
            if (n <= 2 && last == Kind::Hour) {
                appendNumber(out_, time.minutes().count(), static_cast<int>(n));
                break;
            }
            const unsigned month = static_cast<unsigned>(date.month());  // 1..12
            if (n <= 2)
                appendNumber(out_, month, static_cast<int>(n));
            else
                out_ += (n == 3 ? ShortMonthNames : LongMonthNames)[month - 1];
            break;
        }
        case Kind::Year: {
            const int year = static_cast<int>(date.year());
            // The sign is dropped before the remainder, and two digits are printed even for a
            // single y: 2005 gives "05".
            if (n <= 2)
                appendNumber(out_, (year < 0 ? -year : year) % 100, 2);
            else
                appendNumber(out_, year, 4);
            break;
        }
        case Kind::EraYear: appendNumber(out_, EraYearOf(date), n == 1 ? 1 : 2); break;
        case Kind::Era:
            if (const JapaneseEra* era = EraOf(date))
                out_ += n == 1 ? era->Initial : n == 2 ? era->FirstKanji : era->Name;
            break;
        case Kind::Hour: {
            long long hour = time.hours().count();
            // Hours 0 and 12 both leave remainder 0 and show as 12; 13 shows as 1.
            if (twelveHour)
                hour = hour % 12 == 0 ? 12 : hour % 12;
            appendNumber(out_, hour, n == 1 ? 1 : 2);
            break;
        }
        case Kind::Minute: appendNumber(out_, time.minutes().count(), n == 1 ? 1 : 2); break;
        case Kind::Second: appendNumber(out_, time.seconds().count(), n == 1 ? 1 : 2); break;
        case Kind::Millisecond: appendNumber(out_, time.subseconds().count(), n == 1 ? 1 : 3); break;
        case Kind::Time:
            // Only inTime matters here, so a t inside a date pattern still uses the user's time
            // format. That call sets inTime, and a further t then gets the fallback, which
            // contains no t.
            if (inTime)
                format(n == 1 ? FallbackShortTimeFormat : FallbackLongTimeFormat, inDate, true);
            else
                format(n == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, inDate, true);
            break;
        case Kind::DateTime:
            formatDatePattern(settings_.ShortDateFormat, inDate, inTime);
            // Inside a named pattern c prints only the date. At the top level the time is
            // formatted with inTime set, so a date element in LongTimeFormat falls back too.
            if (!inDate && !inTime && !value_.isMidnight()) {
                out_ += ' ';
                format(settings_.LongTimeFormat, false, true);
            }
            break;
        // The offsets follow the five characters of "am/pm": the first two before noon, the two
        // after the slash from 12:00 on. At 15:00 "AM/pm" prints "pm".
        case Kind::AmPmWritten: printText(value_.isMorning() ? e.text.substr(0, 2) : e.text.substr(3, 2)); break;
        case Kind::APWritten: printText(value_.isMorning() ? e.text.substr(0, 1) : e.text.substr(2, 1)); break;
        case Kind::AmPmSettings: printText(value_.isMorning() ? settings_.TimeAMString : settings_.TimePMString); break;
        }
    }

    String& out_;
    const Parts& value_;
    const TFormatSettings& settings_;
};

}  // namespace

String FormatDateTime(std::string_view pattern, const TDateTime& value, const TFormatSettings& settings)
{
    // c_encoding counts from 0 for Sunday, as the day tables expect.
    const Parts parts{value.Date(), value.DayOfWeek().c_encoding(), value.TimeOfDay()};
    String out;
    out.reserve(pattern.size() * 2);
    Formatter(out, parts, settings).format(pattern, false, false);
    return out;
}

String FormatDateTime(std::string_view pattern, const TDateTime& value)
{
    return FormatDateTime(pattern, value, FormatSettings);
}

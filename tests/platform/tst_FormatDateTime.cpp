// The date and time formatter: every element of the pattern language, how runs of letters are
// read, the Japanese eras, and the named patterns from the settings (including ones that name
// themselves). The moods' own patterns are tested as the moods show them (tst_Moods).
#include <QTest>

#include <functional>
#include <string_view>

#include "Cp932.h"
#include "DateTimeFormat.h"
#include "JapaneseEra.h"
#include "TestSupport.h"

// Table columns are stored as QVariant, which needs these types declared to the meta-type system.
// The declarations must stand at global scope, before the first addColumn or QFETCH that uses
// them.
Q_DECLARE_METATYPE(TDateTime)
Q_DECLARE_METATYPE(TFormatSettings)

namespace {

// The view does not own the bytes, so the pattern must outlive the formatting call. The size is
// passed explicitly, so the length does not depend on a terminating zero.
std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// Sunday 12 May 1996 and Monday 3 March 2025, at a few times of day.
const TDateTime SundayAfternoon = TDateTime::FromParts(1996, 5, 12, 14, 5, 7, 89);
// The time parts left out are zero. This exact midnight matters for the c element, which then
// drops the time.
const TDateTime SundayMidnight = TDateTime::FromParts(1996, 5, 12);
// Hour, minute and second all have one digit, so padded and unpadded elements give different text.
const TDateTime SundayMorning = TDateTime::FromParts(1996, 5, 12, 9, 5, 7);
// Here day, month, hour, minute, second and millisecond all have one digit. Month 3 and minute 5
// differ, which shows how an m was read; on the Sunday both are 5.
const TDateTime MondayMorning = TDateTime::FromParts(2025, 3, 3, 9, 5, 7, 4);

// Changes start from the fixed defaults, not from the program's current settings, so a row depends
// on nothing but the fields it sets.
TFormatSettings With(const std::function<void(TFormatSettings&)>& change)
{
    TFormatSettings s = TFormatSettings::Defaults();
    change(s);
    return s;
}

}  // namespace

// The data slots supply patterns, moments and settings, and most rows end in check(), which
// formats with the settings it is given. The era table, the repeated patterns and the program-wide
// settings are tested by direct calls instead.
class tst_FormatDateTime : public QObject {
    Q_OBJECT

    static void check(const QByteArray& pattern, const TDateTime& at, const TFormatSettings& settings,
                      const QString& expected)
    {
        // The formatter's fuzz input: a day offset of 0, then the pattern.
        KeepFuzzSeed("fuzz_format", QByteArray("\x80\x00", 2) + pattern);
        const String result = FormatDateTime(View(pattern), at, settings);
        // The raw bytes are checked before the conversion below, because QString::fromUtf8
        // replaces invalid bytes with U+FFFD and would hide a formatter that let them through. A
        // failed check returns from this helper alone, so callers do nothing after calling it.
        QVERIFY(IsValidUtf8(result));
        QCOMPARE(QString::fromUtf8(result.data(), static_cast<qsizetype>(result.size())), expected);
    }

private slots:
    void elements_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<TDateTime>("at");
        QTest::addColumn<QString>("text");

        // Besides the last weekday, this date gives a year whose last two digits are both zero.
        const auto saturday = TDateTime::FromParts(2000, 1, 1);
        // December tests the end of the month names and a two-digit month, and 2005 a two-digit
        // year with a leading zero.
        const auto december = TDateTime::FromParts(2005, 12, 24);

        // Day and weekday.
        QTest::newRow("d without a zero") << QByteArray("d") << MondayMorning << "3";
        QTest::newRow("d with two digits") << QByteArray("d") << SundayAfternoon << "12";
        QTest::newRow("dd with a zero") << QByteArray("dd") << MondayMorning << "03";
        QTest::newRow("ddd short English day") << QByteArray("ddd") << SundayAfternoon << "Sun";
        QTest::newRow("dddd long English day") << QByteArray("dddd") << MondayMorning << "Monday";
        QTest::newRow("ddd on a Saturday") << QByteArray("ddd") << saturday << "Sat";
        // Five d stand for the short date pattern of the settings, which is itself formatted; the
        // default gives month, day and two-digit year.
        QTest::newRow("ddddd short date") << QByteArray("ddddd") << SundayAfternoon << "5/12/96";
        QTest::newRow("dddddd long date") << QByteArray("dddddd") << SundayAfternoon << "Sunday, May 12, 1996";
        // Six is the longest meaningful run of d; further letters change nothing.
        QTest::newRow("seven d as the long date") << QByteArray("ddddddd") << MondayMorning << "Monday, March 3, 2025";
        QTest::newRow("aaa short Japanese day") << QByteArray("aaa") << MondayMorning << "月";
        QTest::newRow("aaa on a Saturday") << QByteArray("aaa") << saturday << "土";
        QTest::newRow("aaaa long Japanese day") << QByteArray("aaaa") << saturday << "土曜日";
        // Runs of a longer than four likewise count as four.
        QTest::newRow("five a as aaaa") << QByteArray("aaaaa") << SundayAfternoon << "日曜日";

        // Month.
        QTest::newRow("m without a zero") << QByteArray("m") << MondayMorning << "3";
        QTest::newRow("mm with a zero") << QByteArray("mm") << MondayMorning << "03";
        QTest::newRow("m with two digits") << QByteArray("m") << december << "12";
        QTest::newRow("mmm short name") << QByteArray("mmm") << MondayMorning << "Mar";
        QTest::newRow("mmm last name") << QByteArray("mmm") << december << "Dec";
        QTest::newRow("mmmm long name") << QByteArray("mmmm") << MondayMorning << "March";
        QTest::newRow("five m as mmmm") << QByteArray("mmmmm") << december << "December";

        // Year.
        QTest::newRow("y last two digits") << QByteArray("y") << SundayAfternoon << "96";
        // The year is taken modulo 100 and padded: 2005 gives 5, printed as 05.
        QTest::newRow("yy keeps the zero") << QByteArray("yy") << december << "05";
        QTest::newRow("yy of 2000") << QByteArray("yy") << saturday << "00";
        // From three letters on the whole year is printed.
        QTest::newRow("yyy full year") << QByteArray("yyy") << SundayAfternoon << "1996";
        QTest::newRow("yyyy full year") << QByteArray("yyyy") << MondayMorning << "2025";
        QTest::newRow("yyyyy full year") << QByteArray("yyyyy") << MondayMorning << "2025";
        // Four digits are a minimum: year 5 is padded to 0005, while 12345 in the next row is not
        // cut.
        QTest::newRow("yyyy of year 5 has four digits") << QByteArray("yyyy") << TDateTime::FromParts(5, 1, 1) << "0005";
        QTest::newRow("yyyy of year 12345") << QByteArray("yyyy") << TDateTime::FromParts(12345, 1, 1) << "12345";
        // 12345 modulo 100 is 45, so the short form works for five-digit years too.
        QTest::newRow("yy of year 12345") << QByteArray("yy") << TDateTime::FromParts(12345, 1, 1) << "45";

        // Era.
        QTest::newRow("e without a zero") << QByteArray("e") << SundayAfternoon << "8";
        // The era year counts the era's first calendar year as 1: 1996 - 1989 + 1 = 8.
        QTest::newRow("ee with a zero") << QByteArray("ee") << SundayAfternoon << "08";
        QTest::newRow("eee as ee") << QByteArray("eee") << MondayMorning << "07";
        // 1988 - 1926 + 1 = 63.
        QTest::newRow("ee of two digits") << QByteArray("ee") << TDateTime::FromParts(1988, 6, 1) << "63";
        QTest::newRow("g Latin initial") << QByteArray("g") << SundayAfternoon << "H";
        QTest::newRow("g of 令和") << QByteArray("g") << MondayMorning << "R";
        // One kanji is three bytes in UTF-8, so gg has to take a whole character of the name, not
        // one byte.
        QTest::newRow("gg first kanji") << QByteArray("gg") << MondayMorning << "令";
        QTest::newRow("ggg full name") << QByteArray("ggg") << SundayAfternoon << "平成";
        QTest::newRow("gggg as ggg") << QByteArray("gggg") << MondayMorning << "令和";

        // Time of day, 14:05:07.089 unless the row says otherwise.
        QTest::newRow("h is 0..23 without am/pm") << QByteArray("h") << SundayAfternoon << "14";
        // Hour 0 stays 0 here; it becomes 12 when the pattern has a morning or afternoon marker,
        // as a later row shows.
        QTest::newRow("h at midnight without am/pm") << QByteArray("h") << SundayMidnight << "0";
        QTest::newRow("hh with a zero") << QByteArray("hh") << MondayMorning << "09";
        QTest::newRow("hhh as hh") << QByteArray("hhh") << MondayMorning << "09";
        QTest::newRow("n minutes") << QByteArray("n") << SundayAfternoon << "5";
        QTest::newRow("nn minutes") << QByteArray("nn") << SundayAfternoon << "05";
        QTest::newRow("nnn as nn") << QByteArray("nnn") << SundayAfternoon << "05";
        QTest::newRow("s seconds") << QByteArray("s") << SundayAfternoon << "7";
        QTest::newRow("ss seconds") << QByteArray("ss") << SundayAfternoon << "07";
        QTest::newRow("sss as ss") << QByteArray("sss") << SundayAfternoon << "07";
        QTest::newRow("z milliseconds") << QByteArray("z") << SundayAfternoon << "89";
        QTest::newRow("z of 4 ms") << QByteArray("z") << MondayMorning << "4";
        // Two letters already pad to three digits; there is no two-digit form of the milliseconds.
        QTest::newRow("zz three digits") << QByteArray("zz") << SundayAfternoon << "089";
        QTest::newRow("zzz three digits") << QByteArray("zzz") << MondayMorning << "004";
        QTest::newRow("zzzz as zzz") << QByteArray("zzzz") << MondayMorning << "004";
        // The default time patterns contain a marker, so t and tt use the 12-hour clock although
        // the outer pattern has none.
        QTest::newRow("t short time") << QByteArray("t") << SundayAfternoon << "2:05 pm";
        QTest::newRow("tt long time") << QByteArray("tt") << SundayAfternoon << "2:05:07 pm";
        QTest::newRow("ttt as tt") << QByteArray("ttt") << MondayMorning << "9:05:07 am";
        // The time is left out only when the time of day is exactly zero; the next row shows that
        // one millisecond brings it back.
        QTest::newRow("c at midnight is the date alone") << QByteArray("c") << SundayMidnight << "5/12/96";
        QTest::newRow("c one ms after midnight has the time")
            << QByteArray("c") << TDateTime::FromParts(1996, 5, 12, 0, 0, 0, 1) << "5/12/96 12:00:00 am";
        QTest::newRow("c in the afternoon") << QByteArray("c") << SundayAfternoon << "5/12/96 2:05:07 pm";
        // The length of a run of c has no meaning, so four of them print one date and time.
        QTest::newRow("a run of c prints once") << QByteArray("cccc") << SundayAfternoon << "5/12/96 2:05:07 pm";

        // Morning and afternoon markers.
        QTest::newRow("am/pm in the morning") << QByteArray("am/pm") << SundayMorning << "am";
        QTest::newRow("am/pm in the afternoon") << QByteArray("am/pm") << SundayAfternoon << "pm";
        QTest::newRow("AM/PM keeps its case") << QByteArray("AM/PM") << SundayAfternoon << "PM";
        // The marker is recognized in any mix of cases, and the half that applies is copied from
        // the pattern with its own case.
        QTest::newRow("Am/pM morning half as written") << QByteArray("Am/pM") << SundayMorning << "Am";
        QTest::newRow("Am/pM afternoon half as written") << QByteArray("Am/pM") << SundayAfternoon << "pM";
        QTest::newRow("a/p in the morning") << QByteArray("a/p") << SundayMorning << "a";
        QTest::newRow("A/P in the afternoon") << QByteArray("A/P") << SundayAfternoon << "P";
        // Unlike am/pm, this marker prints TimeAMString or TimePMString from the settings.
        QTest::newRow("ampm prints the settings' text") << QByteArray("ampm") << SundayMorning << "am";
        // The case of the letters in the pattern is not carried over to the settings' text.
        QTest::newRow("AMPM prints the settings' text as it is") << QByteArray("AMPM") << SundayAfternoon << "pm";
        // This row and the next fix the boundary: 11:59:59.999 is still morning and 12:00 is
        // already afternoon.
        QTest::newRow("last millisecond of the morning") << QByteArray("am/pm")
                                                         << TDateTime::FromParts(1996, 5, 12, 11, 59, 59, 999) << "am";
        QTest::newRow("noon is afternoon") << QByteArray("am/pm") << TDateTime::FromParts(1996, 5, 12, 12) << "pm";
        // On the 12-hour clock hour 0 is shown as 12; noon keeps its 12 and 23 becomes 23 - 12 =
        // 11.
        QTest::newRow("midnight is hour 12 am") << QByteArray("h am/pm") << TDateTime::FromParts(1996, 5, 12, 0, 30) << "12 am";
        QTest::newRow("noon is hour 12 pm") << QByteArray("h am/pm") << TDateTime::FromParts(1996, 5, 12, 12, 30) << "12 pm";
        QTest::newRow("23 is 11 pm") << QByteArray("h a/p") << TDateTime::FromParts(1996, 5, 12, 23) << "11 p";
        QTest::newRow("hh keeps its zero on the 12-hour clock") << QByteArray("hh ampm") << SundayMorning << "09 am";
        // The hour is printed before the marker is reached, so the formatter has to know about a
        // marker further on. Here 14 becomes 2.
        QTest::newRow("marker after the hour still makes it 12-hour") << QByteArray("h:nn am/pm") << SundayAfternoon << "2:05 pm";
        QTest::newRow("marker before the hour") << QByteArray("AMPM h") << SundayAfternoon << "pm 2";

        // Runs of letters: one letter in one case is one element, the letter's case does not count.
        QTest::newRow("dD is d then D") << QByteArray("dD") << MondayMorning << "33";
        QTest::newRow("DD is dd") << QByteArray("DD") << MondayMorning << "03";
        // The change of case ends the first run, so this is ddd, Sun, followed by a single d, 12.
        QTest::newRow("dddD is ddd then d") << QByteArray("dddD") << SundayAfternoon << "Sun12";
        QTest::newRow("MMM is mmm") << QByteArray("MMM") << SundayAfternoon << "May";
        QTest::newRow("YYYY is yyyy") << QByteArray("YYYY") << SundayAfternoon << "1996";
        QTest::newRow("AAA is aaa") << QByteArray("AAA") << SundayAfternoon << "日";
        QTest::newRow("GGG is ggg") << QByteArray("GGG") << SundayAfternoon << "平成";
        // X is no element and prints as itself, m is the month 5, a lone a is plain text, and s is
        // the second 7.
        QTest::newRow("other letters count as elements") << QByteArray("Xmas") << SundayAfternoon << "X5a7";

        // m right after an hour element means minutes.
        QTest::newRow("h:m minutes") << QByteArray("h:m") << SundayAfternoon << "14:5";
        QTest::newRow("hh mm minutes") << QByteArray("hh mm") << SundayAfternoon << "14 05";
        // No separator is needed: the run of h ends where m begins, giving 9 and then 05.
        QTest::newRow("hmm minutes") << QByteArray("hmm") << MondayMorning << "905";
        QTest::newRow("H:MM minutes") << QByteArray("H:MM") << MondayMorning << "9:05";
        // The slash prints as a separator but is not an element, so the hour before it still
        // counts.
        QTest::newRow("h/m minutes across the separator") << QByteArray("h/m") << SundayAfternoon << "14/5";
        // Quoted and other plain text does not come between an hour and its minutes either.
        QTest::newRow("quoted text between keeps minutes") << QByteArray("h\"時\"m\"分\"") << SundayAfternoon << "14時5分";
        QTest::newRow("kanji between keeps minutes") << QByteArray("h時m分") << SundayAfternoon << "14時5分";
        // Only an hour that comes earlier turns m into minutes; one that follows has no effect.
        QTest::newRow("m before the hour is the month") << QByteArray("m h") << MondayMorning << "3 9";
        // Minutes written as nn are not an hour element, so mm after them keeps its usual meaning,
        // March as 03.
        QTest::newRow("nn:mm is the month") << QByteArray("nn:mm") << MondayMorning << "05:03";
        QTest::newRow("a day element between gives the month") << QByteArray("h d m") << MondayMorning << "9 3 3";
        // Even a letter that is no element and prints as itself ends the effect of the hour.
        QTest::newRow("another letter between gives the month") << QByteArray("h x m") << MondayMorning << "9 x 3";
        QTest::newRow("seconds between give the month") << QByteArray("h:s:m") << MondayMorning << "9:7:3";
        // The first mm uses up the hour before it and prints minute 05; the second is the month
        // again, 03.
        QTest::newRow("second mm after minutes is the month") << QByteArray("h:mm:mm") << MondayMorning << "9:05:03";
        // Just m and mm can mean minutes; longer runs are month names wherever they stand.
        QTest::newRow("mmm after the hour is the month name") << QByteArray("h:mmm") << SundayAfternoon << "14:May";

        // Characters that are no element.
        QTest::newRow("double-byte characters") << QByteArray("年月日") << SundayAfternoon << "年月日";
        QTest::newRow("Japanese date") << QByteArray("yyyy年m月d日(aaa)") << SundayAfternoon << "1996年5月12日(日)";
        // This character takes three bytes in UTF-8 and the emoji below takes four; both must be
        // copied whole, and the element after them must still be found.
        QTest::newRow("half-width katakana") << QByteArray("ｱd") << SundayAfternoon << "ｱ12";
        QTest::newRow("emoji") << QByteArray("😀d") << SundayAfternoon << "😀12";
        QTest::newRow("a alone") << QByteArray("a") << SundayAfternoon << "a";
        // Weekday names start at three letters, so one or two a outside a marker are copied as
        // text.
        QTest::newRow("aa alone") << QByteArray("aa") << SundayAfternoon << "aa";
        // Without the p this is no marker: the a is text and the slash is the date separator.
        QTest::newRow("a/ without p") << QByteArray("a/") << SundayAfternoon << "a/";
        QTest::newRow("punctuation") << QByteArray("%-,. ()") << SundayAfternoon << "%-,. ()";
        // The slash and the colon in the next row look copied just because the default separators
        // are the same characters; settings_data() changes them.
        QTest::newRow("slash is the date separator") << QByteArray("/") << SundayAfternoon << "/";
        QTest::newRow("colon is the time separator") << QByteArray(":") << SundayAfternoon << ":";
        // An empty pattern gives empty text, not some default date format.
        QTest::newRow("empty pattern") << QByteArray() << SundayAfternoon << "";

        // Quoted text.
        QTest::newRow("double quotes") << QByteArray("\"dd\"") << SundayAfternoon << "dd";
        QTest::newRow("single quotes") << QByteArray("'mm'") << SundayAfternoon << "mm";
        // Quoted text ends at the kind of quote that opened it; the other kind inside is an
        // ordinary character.
        QTest::newRow("single quote inside double") << QByteArray("\"it's\"") << SundayAfternoon << "it's";
        QTest::newRow("double quote inside single") << QByteArray("'say \"hi\"'") << SundayAfternoon << "say \"hi\"";
        QTest::newRow("quoted text between elements") << QByteArray("\"a\"d\"b\"") << SundayAfternoon << "a12b";
        QTest::newRow("empty quotes") << QByteArray("\"\"") << SundayAfternoon << "";
        // Everything after the open quote is text, including the slash, and the quote itself is
        // not printed.
        QTest::newRow("unclosed quote runs to the end") << QByteArray("d\"dd/mm") << SundayAfternoon << "12dd/mm";
        QTest::newRow("unclosed single quote") << QByteArray("'h") << SundayAfternoon << "h";
        // A quote with nothing after it opens an empty text and prints nothing.
        QTest::newRow("quote at the very end") << QByteArray("d\"") << SundayAfternoon << "12";

        // Bytes that are no UTF-8 print as U+FFFD, one each.
        QTest::newRow("invalid byte") << QByteArray("\xFF") << SundayAfternoon << "\uFFFD";
        QTest::newRow("invalid byte in quotes") << QByteArray("\"\xFF\"") << SundayAfternoon << "\uFFFD";
        // The two bytes begin a three-byte character that never ends. They are replaced one by
        // one, not together, and reading does not run past the pattern's end.
        QTest::newRow("cut-off character at the end") << QByteArray("d\xE6\x97") << SundayAfternoon << "12\uFFFD\uFFFD";
        // The literal is split before d because a hex escape takes in all the hex digits that
        // follow, and d is one.
        QTest::newRow("Shift-JIS bytes") << QByteArray("\x93\xFA" "d") << SundayAfternoon << "\uFFFD\uFFFD12";
    }

    void elements()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(TDateTime, at);
        QFETCH(QString, text);
        // Passing the defaults explicitly keeps these rows independent of the program's current
        // settings.
        check(pattern, at, TFormatSettings::Defaults(), text);
    }

    // The rows hold just moments, because eras() uses one pattern that prints all forms of the era
    // and its year. The days on both sides of a change of era show that an era starts at midnight
    // of its first day.
    void eras_data()
    {
        QTest::addColumn<TDateTime>("at");
        QTest::addColumn<QString>("text");

        QTest::newRow("first day of 明治") << TDateTime::FromParts(1868, 1, 1) << "M 明 明治 01年";
        // Without an era the three name elements print nothing, but the blanks between them
        // remain, and ee falls back to the calendar year.
        QTest::newRow("day before 明治 has no era") << TDateTime::FromParts(1867, 12, 31, 23, 59, 59, 999) << "   1867年";
        QTest::newRow("last day of 明治") << TDateTime::FromParts(1912, 7, 29) << "M 明 明治 45年";
        QTest::newRow("first day of 大正") << TDateTime::FromParts(1912, 7, 30) << "T 大 大正 01年";
        // The era year changes with the calendar year, not on the anniversary of the era: this is
        // year 2 after about five months.
        QTest::newRow("大正 turns over on 1 January") << TDateTime::FromParts(1913, 1, 1) << "T 大 大正 02年";
        QTest::newRow("last day of 大正") << TDateTime::FromParts(1926, 12, 24) << "T 大 大正 15年";
        QTest::newRow("first day of 昭和") << TDateTime::FromParts(1926, 12, 25) << "S 昭 昭和 01年";
        // Year 1 of this era lasted one week, from 25 to 31 December 1926.
        QTest::newRow("昭和 2 from 1 January 1927") << TDateTime::FromParts(1927, 1, 1) << "S 昭 昭和 02年";
        // 1989 - 1926 + 1 = 64, a year that lasts seven days; the final millisecond still belongs
        // to it.
        QTest::newRow("last day of 昭和") << TDateTime::FromParts(1989, 1, 7, 23, 59, 59, 999) << "S 昭 昭和 64年";
        QTest::newRow("first day of 平成") << TDateTime::FromParts(1989, 1, 8) << "H 平 平成 01年";
        QTest::newRow("平成 8") << TDateTime::FromParts(1996, 5, 12) << "H 平 平成 08年";
        QTest::newRow("last day of 平成") << TDateTime::FromParts(2019, 4, 30, 23, 59, 59, 999) << "H 平 平成 31年";
        QTest::newRow("first day of 令和") << TDateTime::FromParts(2019, 5, 1) << "R 令 令和 01年";
        QTest::newRow("令和 2 from 1 January 2020") << TDateTime::FromParts(2020, 1, 1) << "R 令 令和 02年";
        QTest::newRow("令和 7") << TDateTime::FromParts(2025, 3, 3) << "R 令 令和 07年";
        // 32767 - 2019 + 1 = 30749. The two digits of ee are a minimum, so the longer number is
        // printed in full.
        QTest::newRow("last day there is") << TDateTime::FromParts(32767, 12, 31) << "R 令 令和 30749年";
        // The calendar year used in place of an era year is padded in the same way, so 1 becomes
        // 01.
        QTest::newRow("year 1 has no era") << TDateTime::FromParts(1, 1, 1) << "   01年";
    }

    void eras()
    {
        QFETCH(TDateTime, at);
        QFETCH(QString, text);
        // The last character is quoted to mark it as text, and the blanks keep the parts apart, so
        // that an era part that prints nothing can be seen.
        check("g gg ggg ee\"年\"", at, TFormatSettings::Defaults(), text);
    }

    void eraTable()
    {
        using namespace std::chrono;
        // A date before the first era gives a null pointer, so callers must test the result before
        // using it.
        QCOMPARE(EraOf(1867y / December / 31), nullptr);
        // Without an era the calendar year is returned, so this function has an answer for dates
        // where EraOf has none.
        QCOMPARE(EraYearOf(1867y / December / 31), 1867);
        // The fallback passes negative years through unchanged.
        QCOMPARE(EraYearOf(-5y / May / 1), -5);
        const JapaneseEra* reiwa = EraOf(2019y / May / 1);
        // The pointer is checked first because the lines below dereference it.
        QVERIFY(reiwa);
        // The lookup was made with the era's own first day, so this also shows that the first day
        // is included.
        QCOMPARE(reiwa->FirstDay, 2019y / May / 1);
        // The name is read by pointer and length, so the comparison does not rely on a terminating
        // zero.
        QCOMPARE(QByteArray(reiwa->Name.data(), qsizetype(reiwa->Name.size())), QByteArray("令和"));
        QCOMPARE(EraYearOf(2019y / May / 1), 1);
    }

    // Each row changes a few fields of the defaults, or none, and formats with the result. The
    // first rows replace texts and patterns one at a time; the later ones let the named patterns
    // refer to themselves or to each other.
    void settings_data()
    {
        QTest::addColumn<TFormatSettings>("settings");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<TDateTime>("at");
        QTest::addColumn<QString>("text");

        const auto dash = With([](auto& s) { s.DateSeparator = "-"; });
        QTest::newRow("date separator dash") << dash << QByteArray("mm/dd (aaa)") << SundayAfternoon << "05-12 (日)";
        // The separator also replaces the slashes inside a named pattern, so the short date
        // follows it without being changed itself.
        QTest::newRow("date separator dash in the short date") << dash << QByteArray("ddddd") << SundayAfternoon << "5-12-96";
        QTest::newRow("date separator dash in c") << dash << QByteArray("c") << SundayMidnight << "5-12-96";
        // A separator is text of any length, not a single byte.
        QTest::newRow("double-byte date separator") << With([](auto& s) { s.DateSeparator = "年"; }) << QByteArray("m/d")
                                                    << SundayAfternoon << "5年12";
        // The separator is copied to the result and not read again; otherwise the d would print
        // 12.
        QTest::newRow("separator text is not read as a pattern")
            << With([](auto& s) { s.DateSeparator = "d"; }) << QByteArray("m/d") << SundayAfternoon << "5d12";
        QTest::newRow("time separator dot") << With([](auto& s) { s.TimeSeparator = "."; }) << QByteArray("h:nn")
                                            << SundayAfternoon << "14.05";
        QTest::newRow("time separator dot in tt") << With([](auto& s) { s.TimeSeparator = "."; }) << QByteArray("tt")
                                                  << SundayAfternoon << "2.05.07 pm";
        QTest::newRow("own morning text") << With([](auto& s) { s.TimeAMString = "午前"; }) << QByteArray("ampm")
                                          << SundayMorning << "午前";
        QTest::newRow("own afternoon text in tt") << With([](auto& s) { s.TimePMString = "午後"; }) << QByteArray("tt")
                                                  << SundayAfternoon << "2:05:07 午後";
        // The written form am/pm carries its own text, so the settings' strings do not apply to
        // it.
        QTest::newRow("am/pm ignores the settings' text") << With([](auto& s) { s.TimeAMString = "午前"; })
                                                          << QByteArray("am/pm") << SundayMorning << "am";
        QTest::newRow("marker text is not read as a pattern") << With([](auto& s) { s.TimePMString = "hh"; })
                                                              << QByteArray("ampm") << SundayAfternoon << "hh";
        QTest::newRow("short date yyyy/mm/dd with dash")
            << With([](auto& s) { s.ShortDateFormat = "yyyy/mm/dd"; s.DateSeparator = "-"; }) << QByteArray("ddddd")
            << SundayAfternoon << "1996-05-12";
        // The era elements work inside a named pattern too: 1996 is year 8 of its era.
        QTest::newRow("short date with era and kanji") << With([](auto& s) { s.ShortDateFormat = "ggge年m月d日"; })
                                                       << QByteArray("ddddd") << SundayAfternoon << "平成8年5月12日";
        // An empty named pattern stays empty and is not replaced by the default; the brackets show
        // that nothing is printed between them.
        QTest::newRow("empty short date prints nothing") << With([](auto& s) { s.ShortDateFormat = ""; })
                                                         << QByteArray("(ddddd)") << SundayAfternoon << "()";
        QTest::newRow("own long date") << With([](auto& s) { s.LongDateFormat = "yyyy年m月d日(aaaa)"; })
                                       << QByteArray("dddddd") << SundayAfternoon << "1996年5月12日(日曜日)";
        // c is the short date, a blank and the long time. This long time has no marker, so the
        // hour is 14.
        QTest::newRow("c by both named patterns")
            << With([](auto& s) { s.ShortDateFormat = "yyyy/mm/dd"; s.LongTimeFormat = "hh:nn"; }) << QByteArray("c")
            << SundayAfternoon << "1996/05/12 14:05";
        // The marker belongs to the outer pattern and does not reach into the long time, which
        // prints 14:05 before the outer pm.
        QTest::newRow("12-hour clock is decided per pattern")
            << With([](auto& s) { s.LongTimeFormat = "h:nn"; }) << QByteArray("tt am/pm") << SundayAfternoon << "14:05 pm";
        // The other way round, the marker inside the default long time leaves the outer h on the
        // 24-hour clock.
        QTest::newRow("hour outside tt is 0..23") << TFormatSettings::Defaults() << QByteArray("h tt") << SundayAfternoon
                                                  << "14 2:05:07 pm";

        // Named patterns that name themselves or each other print the default date or time.
        QTest::newRow("short date holding ddddd") << With([](auto& s) { s.ShortDateFormat = "ddddd"; })
                                                  << QByteArray("ddddd") << SundayAfternoon << "5/12/96";
        // The default date used to stop the recursion still takes its separator from the settings.
        QTest::newRow("short date holding ddddd uses the separator")
            << With([](auto& s) { s.ShortDateFormat = "ddddd"; s.DateSeparator = "-"; }) << QByteArray("ddddd")
            << SundayAfternoon << "5-12-96";
        // Just the inner ddddd falls back to the default; the rest of the pattern, here the
        // brackets and yyyy, is still read as usual.
        QTest::newRow("short date holding ddddd between text")
            << With([](auto& s) { s.ShortDateFormat = "(ddddd) yyyy"; }) << QByteArray("ddddd") << SundayAfternoon
            << "(5/12/96) 1996";
        QTest::newRow("short date holding ddddd twice") << With([](auto& s) { s.ShortDateFormat = "ddddd ddddd"; })
                                                        << QByteArray("ddddd") << MondayMorning << "3/3/25 3/3/25";
        // Inside a date pattern any date element gives the default short date, so the inner dddddd
        // does not print the long form.
        QTest::newRow("short date holding dddddd") << With([](auto& s) { s.ShortDateFormat = "dddddd"; })
                                                   << QByteArray("ddddd") << SundayAfternoon << "5/12/96";
        // Inside a date pattern c gives the date alone, although the time of day is not zero.
        QTest::newRow("short date holding c") << With([](auto& s) { s.ShortDateFormat = "c"; }) << QByteArray("ddddd")
                                              << SundayAfternoon << "5/12/96";
        // The outer c still adds the long time after its date; it is the inner c that is cut down
        // to the default date.
        QTest::newRow("c with a short date holding c") << With([](auto& s) { s.ShortDateFormat = "c"; })
                                                       << QByteArray("c") << SundayAfternoon << "5/12/96 2:05:07 pm";
        // The fallback is the default short date even when it was the long date that named itself.
        QTest::newRow("long date holding dddddd") << With([](auto& s) { s.LongDateFormat = "dddddd"; })
                                                  << QByteArray("dddddd") << SundayAfternoon << "5/12/96";
        // The changed short date is passed over: had it been used, the result would be 1996.
        QTest::newRow("long date holding ddddd") << With([](auto& s) {
            s.LongDateFormat = "ddddd";
            s.ShortDateFormat = "yyyy";
        }) << QByteArray("dddddd") << SundayAfternoon << "5/12/96";
        // A c inside a time pattern also gives the default date alone, without a time.
        QTest::newRow("long time holding cccc") << With([](auto& s) { s.LongTimeFormat = "cccc"; }) << QByteArray("tt")
                                                << SundayAfternoon << "5/12/96";
        QTest::newRow("long time holding tt") << With([](auto& s) { s.LongTimeFormat = "tt"; }) << QByteArray("tt")
                                              << SundayAfternoon << "2:05:07 pm";
        QTest::newRow("short time holding t") << With([](auto& s) { s.ShortTimeFormat = "t"; }) << QByteArray("t")
                                              << SundayAfternoon << "2:05 pm";
        // A date pattern may name a time pattern; the long time is expanded normally, as nothing
        // leads back to it.
        QTest::newRow("short date holding tt") << With([](auto& s) { s.ShortDateFormat = "tt"; }) << QByteArray("ddddd")
                                               << SundayAfternoon << "2:05:07 pm";
        // Two steps deep: ddddd leads to tt, which leads to "ddddd tt". There both elements fall
        // back to the defaults, so the expansion ends.
        QTest::newRow("short date tt whose long time holds ddddd")
            << With([](auto& s) { s.ShortDateFormat = "tt"; s.LongTimeFormat = "ddddd tt"; }) << QByteArray("ddddd")
            << SundayAfternoon << "5/12/96 2:05:07 pm";
        // The first date is the short date of the outer c; the second comes from the c that stands
        // in place of the long time.
        QTest::newRow("c with a long time holding c") << With([](auto& s) { s.LongTimeFormat = "c"; })
                                                      << QByteArray("c") << SundayAfternoon << "5/12/96 5/12/96";

        // Bytes that are no UTF-8 in the settings print as U+FFFD too.
        QTest::newRow("invalid date separator") << With([](auto& s) { s.DateSeparator = "\xFF"; }) << QByteArray("m/d")
                                                << SundayAfternoon << "5\uFFFD12";
        // The settings' text is not converted from Shift-JIS: its two bytes are invalid as UTF-8
        // and are replaced one by one.
        QTest::newRow("Shift-JIS marker text") << With([](auto& s) { s.TimePMString = "\x8C\xE3"; })
                                               << QByteArray("ampm") << SundayAfternoon << "\uFFFD\uFFFD";
    }

    void settings()
    {
        QFETCH(TFormatSettings, settings);
        QFETCH(QByteArray, pattern);
        QFETCH(TDateTime, at);
        QFETCH(QString, text);
        check(pattern, at, settings, text);
    }

    // A pattern repeated n times prints its text repeated n times, however its named patterns
    // name themselves or each other: nothing expands without end or grows faster than the pattern.
    void selfNamingPatternsStayLinear_data()
    {
        QTest::addColumn<TFormatSettings>("settings");
        QTest::addColumn<QByteArray>("pattern");

        // All four named patterns refer to themselves and to others, so unlimited expansion would
        // never end, and even a depth limit alone could multiply the text at each step.
        const auto tangled = With([](auto& s) {
            s.ShortDateFormat = "c ddddd dddddd tt t ";
            s.LongDateFormat = "dddddd ddddd c ";
            s.ShortTimeFormat = "t tt c ddddd ";
            s.LongTimeFormat = "cccc tt ddddd t ";
        });
        // The blank at the end matters: the pattern is repeated, and without it letters on both
        // sides of the seam could join into one run. A pattern that starts with m and ends with an
        // hour would not suit either, since the m of the next copy would become minutes.
        QTest::newRow("every named element") << tangled << QByteArray("c ddddd dddddd t tt ");
        QTest::newRow("c alone") << tangled << QByteArray("c ");
        // A run counts once however long it is, so this pattern amounts to "c dddddd ".
        QTest::newRow("long runs") << tangled << QByteArray(1000, 'c') + ' ' + QByteArray(1000, 'd') + ' ';
        QTest::newRow("defaults") << TFormatSettings::Defaults() << QByteArray("c dddddd tt ");
    }

    void selfNamingPatternsStayLinear()
    {
        QFETCH(TFormatSettings, settings);
        QFETCH(QByteArray, pattern);
        // One copy is formatted first and serves as the unit from which the expected text is
        // built.
        const String once = FormatDateTime(View(pattern), SundayAfternoon, settings);
        // With empty text the comparison below would hold for any number of repeats and prove
        // nothing.
        QVERIFY(!once.empty());
        String expected;
        for (int i = 0; i < 1000; ++i) expected += once;
        // The repeated array is a temporary, but it lives until the end of the full expression, so
        // the view stays valid during the call.
        QCOMPARE(FormatDateTime(View(pattern.repeated(1000)), SundayAfternoon, settings), expected);
    }

    // Large inputs show that long runs and long quotes are handled without deep recursion and in
    // reasonable time.
    void hugePatterns_data()
    {
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QString>("text");

        // 1 << 20 is 1,048,576 bytes.
        const int megabyte = 1 << 20;
        // The whole megabyte is one run and prints one long date.
        QTest::newRow("one run of a megabyte of d") << QByteArray(megabyte, 'd') << "Sunday, May 12, 1996";
        QTest::newRow("a megabyte of c") << QByteArray(megabyte, 'c') << "5/12/96 2:05:07 pm";
        // The number of quotes is even, so they form 524,288 empty pairs.
        QTest::newRow("a megabyte of quotes") << QByteArray(megabyte, '"') << "";
        QTest::newRow("an unclosed quote of a megabyte") << '"' + QByteArray(megabyte, 'x') << QString(megabyte, 'x');
        // The worst case for runs: the case changes at each letter, so a megabyte of letters is as
        // many separate elements. Each prints 12, which makes 2,097,152 characters.
        QTest::newRow("a megabyte of alternating case") << QByteArray("dD").repeated(megabyte / 2) << QString("1212").repeated(megabyte / 2);
    }

    void hugePatterns()
    {
        QFETCH(QByteArray, pattern);
        QFETCH(QString, text);
        check(pattern, SundayAfternoon, TFormatSettings::Defaults(), text);
    }

    // The overload without settings is used here; it must look up the program's settings at each
    // call, not keep those it saw first.
    void usesTheProgramsSettings()
    {
        {
            // The changed settings hold as long as this object lives, so the inner braces decide
            // where they end.
            const ScopedFormatSettings dash(With([](auto& s) { s.DateSeparator = "-"; }));
            const String text = FormatDateTime("mm/dd", SundayAfternoon);
            QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), QByteArray("05-12"));
        }
        // The same call after the inner block gives the slash again, which shows that the earlier
        // settings were restored. A later test would otherwise inherit the dash.
        const String text = FormatDateTime("mm/dd", SundayAfternoon);
        QCOMPARE(QByteArray(text.data(), qsizetype(text.size())), QByteArray("05/12"));
    }
};

// Formatting needs no application object, so none is created.
QTEST_APPLESS_MAIN(tst_FormatDateTime)
#include "tst_FormatDateTime.moc"

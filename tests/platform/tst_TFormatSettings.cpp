// The regional settings as the program uses them: the clock line's long time pattern built from
// [intl], the one-character and byte-limited texts, the short date pattern, and settings that
// stay as start-up read them while the program runs.
#include <QTest>

#include <cstdint>
#include <string_view>

#include "Cp932.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TProfile.h"
#include "TestSupport.h"

namespace {

// Points into the bytes without copying them, so the array must outlive the view. The size goes
// along because some rows hold NUL bytes, at which a view made from the pointer alone would end.
std::string_view View(const QByteArray& bytes) { return {bytes.constData(), static_cast<std::size_t>(bytes.size())}; }

// For comparing and printing only: QString puts a replacement character where the UTF-8 is broken,
// so a test that cares about validity has to check the String itself, as dateSettings does.
QString Text(const String& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// The settings from an [intl] section holding the given lines.
TFormatSettings FromIntl(const QByteArray& lines)
{
    // The lines follow the section header directly, and the added line break ends the last one, so
    // rows are written without it. A row may open another section of its own. The joined bytes are
    // a temporary that lives until this whole statement is done, which covers the view handed to
    // FromBytes.
    return TFormatSettings::FromProfile(TProfile::FromBytes(View("[intl]\n" + lines + "\n")));
}

}  // namespace

// Most rows send [intl] bytes through FromProfile and hand the resulting settings to
// FormatDateTime, so they do not depend on the global FormatSettings. The global is used in two
// places: noFileIsDefaults looks at it untouched, and readOnceAtStartUp has Initialize fill it
// from a real file.
class tst_TFormatSettings : public QObject {
    Q_OBJECT

private slots:
    // What the clock line shows: FormatDateTime("tt") with the settings from the file.
    void clockLine_data()
    {
        QTest::addColumn<QByteArray>("intl");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("clock");

        // Minute 5 and second 7 show that both are padded to two digits in every row, while hours
        // 9 and 14 (2 on the 12-hour clock) show whether the hour is padded too.
        const QTime morning(9, 5, 7), afternoon(14, 5, 7), midnight(0, 0, 0), noon(12, 0, 0);
        QTest::newRow("defaults, morning") << QByteArray() << morning << "9:05:07 am";
        QTest::newRow("defaults, afternoon") << QByteArray() << afternoon << "2:05:07 pm";
        // Hour 0 prints as 12 on the 12-hour clock, and noon stays 12, so only the marker tells
        // the two apart.
        QTest::newRow("defaults, midnight is 12 am") << QByteArray() << midnight << "12:00:00 am";
        QTest::newRow("defaults, noon is 12 pm") << QByteArray() << noon << "12:00:00 pm";
        QTest::newRow("defaults, ten has two digits") << QByteArray() << QTime(10, 0, 0) << "10:00:00 am";
        QTest::newRow("defaults, last second of the day") << QByteArray() << QTime(23, 59, 59) << "11:59:59 pm";
        QTest::newRow("explicit zeros are the defaults") << QByteArray("iTime=0\niTimePrefix=0\niTLZero=0") << afternoon << "2:05:07 pm";

        const QByteArray h24zero = "iTime=1\niTLZero=1";
        QTest::newRow("24-hour with zero, morning") << h24zero << morning << "09:05:07";
        QTest::newRow("24-hour with zero, afternoon") << h24zero << afternoon << "14:05:07";
        QTest::newRow("24-hour with zero, midnight") << h24zero << midnight << "00:00:00";
        const QByteArray h24 = "iTime=1\niTLZero=0";
        QTest::newRow("24-hour without zero, morning") << h24 << morning << "9:05:07";
        QTest::newRow("24-hour without zero, afternoon") << h24 << afternoon << "14:05:07";
        QTest::newRow("24-hour without zero, midnight") << h24 << midnight << "0:00:00";
        QTest::newRow("any iTime but 0 is 24-hour") << QByteArray("iTime=2") << afternoon << "14:05:07";
        QTest::newRow("negative iTime is 24-hour") << QByteArray("iTime=-1") << afternoon << "14:05:07";
        // A value without digits counts as 0, which selects the 12-hour clock, unlike 2 or -1 in
        // the rows before.
        QTest::newRow("iTime without digits is 12-hour") << QByteArray("iTime=yes") << afternoon << "2:05:07 pm";
        QTest::newRow("12-hour with zero") << QByteArray("iTLZero=1") << morning << "09:05:07 am";
        // The hour is turned into 12 before any padding, so a leading zero never makes it 00 here,
        // as it does on the 24-hour clock.
        QTest::newRow("12-hour with zero, midnight") << QByteArray("iTLZero=1") << midnight << "12:00:00 am";

        QTest::newRow("marker in front, afternoon") << QByteArray("iTimePrefix=1") << afternoon << "pm 2:05:07";
        QTest::newRow("marker in front, morning") << QByteArray("iTimePrefix=1") << morning << "am 9:05:07";
        QTest::newRow("marker in front, midnight is 12") << QByteArray("iTimePrefix=1") << midnight << "am 12:00:00";
        QTest::newRow("marker in front with zero") << QByteArray("iTimePrefix=1\niTLZero=1") << morning << "am 09:05:07";
        QTest::newRow("24-hour has no marker in front") << QByteArray("iTime=1\niTimePrefix=1") << afternoon << "14:05:07";

        QTest::newRow("time separator dot") << QByteArray("sTime=.") << afternoon << "2.05.07 pm";
        // Only the first character counts, where a character may be several bytes: the next rows
        // keep 時 whole, three bytes in UTF-8 or two in Shift-JIS, and drop what follows it.
        QTest::newRow("time separator of two characters takes the first") << QByteArray("sTime=.:") << afternoon << "2.05.07 pm";
        QTest::newRow("double-byte separator is kept whole") << QByteArray("sTime=時分") << afternoon << "2時05時07 pm";
        QTest::newRow("Shift-JIS double-byte separator")  // 時 = 8E 9E
            << QByteArray("sTime=\x8E\x9E\x95\xAA") << afternoon << "2時05時07 pm";
        QTest::newRow("half-width katakana separator") << QByteArray("sTime=ｰｰ") << afternoon << "2ｰ05ｰ07 pm";
        QTest::newRow("empty time separator is the default") << QByteArray("sTime=") << afternoon << "2:05:07 pm";
        // The length 8 counts the six bytes of "sTime=", the NUL and the dot. Without it
        // QByteArray would stop at the NUL, and this row would only repeat the empty separator.
        QTest::newRow("separator after a NUL is the default") << QByteArray("sTime=\0.", 8) << afternoon << "2:05:07 pm";
        // The expected text is split into pieces because a hex escape takes every hex digit after
        // it: "\x1b05" in one piece would be a single, far too large escape.
        QTest::newRow("control character separator is kept") << QByteArray("sTime=\x1b") << afternoon << "2\x1b" "05\x1b" "07 pm";
        QTest::newRow("blank in quotes is a separator") << QByteArray("sTime=\" \"") << afternoon << "2 05 07 pm";
        // The separator is put out as text and not read as part of the pattern; otherwise this h
        // would print the hour again, and the quote in the next row would swallow the minutes.
        QTest::newRow("letter separator prints as a letter") << QByteArray("sTime=h") << afternoon << "2h05h07 pm";
        QTest::newRow("quote separator prints as a quote") << QByteArray("sTime='") << afternoon << "2'05'07 pm";

        QTest::newRow("own markers") << QByteArray("s1159=午前\ns2359=午後") << morning << "9:05:07 午前";
        QTest::newRow("own markers, afternoon") << QByteArray("s1159=午前\ns2359=午後") << afternoon << "2:05:07 午後";
        QTest::newRow("own marker in front") << QByteArray("iTimePrefix=1\ns2359=午後") << afternoon << "午後 2:05:07";
        QTest::newRow("Shift-JIS markers") << QByteArray("s1159=\x8C\xDF\x91\x4F") << morning << "9:05:07 午前";
        // The limit of 7 counts Shift-JIS bytes, not UTF-8 ones: 午後 takes 4 and "pm!" takes 3, so
        // this just fits, although it is 9 bytes long in UTF-8.
        QTest::newRow("marker of 7 bytes is kept") << QByteArray("s2359=午後pm!") << afternoon << "2:05:07 午後pm!";
        QTest::newRow("ASCII marker cut to 7 bytes") << QByteArray("s1159=morning!") << morning << "9:05:07 morning";
        // 午前で fills 6 bytes and す would need bytes 7 and 8, so it is dropped whole and the marker
        // ends up one byte short of the limit.
        QTest::newRow("kanji across byte 7 is dropped") << QByteArray("s1159=午前ですよ") << morning << "9:05:07 午前で";
        // Half-width katakana take one byte each and the voicing mark is a character of its own,
        // so of these 8 bytes the first 7 stay and only ｽ goes.
        QTest::newRow("half-width katakana cut at byte 7") << QByteArray("s1159=ｺﾞｾﾞﾝﾃﾞｽ") << morning << "9:05:07 ｺﾞｾﾞﾝﾃﾞ";
        // Three emoji make 6 bytes; the fourth would end at byte 8.
        QTest::newRow("emoji count two bytes each") << QByteArray("s1159=😀😀😀😀") << morning << "9:05:07 😀😀😀";
        // Unlike an empty separator, an empty marker does not fall back to the default. The blank
        // that the time pattern puts before the marker still prints, hence the blank at the end.
        QTest::newRow("empty marker stays empty") << QByteArray("s1159=") << morning << "9:05:07 ";
        QTest::newRow("marker holding pattern letters prints as text") << QByteArray("s2359=hh:mm") << afternoon << "2:05:07 hh:mm";
        // The quotes go and the blanks inside them stay: of the two blanks before "pm", one comes
        // from the time pattern and one from the marker.
        QTest::newRow("marker in quotes keeps its blanks") << QByteArray("s2359=\" pm \"") << afternoon << "2:05:07  pm ";
        QTest::newRow("markers do nothing on the 24-hour clock") << QByteArray("iTime=1\ns2359=午後") << afternoon << "14:05:07";
        QTest::newRow("keys in another case") << QByteArray("ITIME=1\nITLZERO=1\nSTIME=.") << morning << "09.05.07";
    }

    void clockLine()
    {
        QFETCH(QByteArray, intl);
        QFETCH(QTime, time);
        QFETCH(QString, clock);
        const TFormatSettings settings = FromIntl(intl);
        // The half second must leave the text alone: the seconds are cut off, not rounded up to 8.
        const TDateTime at = TDateTime::FromParts(1996, 5, 12, time.hour(), time.minute(), time.second(), 500);
        QCOMPARE(Text(FormatDateTime("tt", at, settings)), clock);
    }

    void shortTimePattern_data()
    {
        QTest::addColumn<QByteArray>("intl");
        QTest::addColumn<QString>("shortTime");

        // The short pattern follows the same keys as the long one and differs only in leaving out
        // the seconds.
        QTest::newRow("defaults") << QByteArray() << "2:05 pm";
        QTest::newRow("24-hour with zero") << QByteArray("iTime=1\niTLZero=1") << "14:05";
        QTest::newRow("marker in front") << QByteArray("iTimePrefix=1") << "pm 2:05";
        QTest::newRow("time separator") << QByteArray("sTime=.") << "2.05 pm";
    }

    void shortTimePattern()
    {
        QFETCH(QByteArray, intl);
        QFETCH(QString, shortTime);
        const TDateTime at = TDateTime::FromParts(1996, 5, 12, 14, 5, 7);
        QCOMPARE(Text(FormatDateTime("t", at, FromIntl(intl))), shortTime);
    }

    // The texts the date line reads, as they come out of the file.
    void dateSettings_data()
    {
        QTest::addColumn<QByteArray>("intl");
        QTest::addColumn<QByteArray>("pattern");
        QTest::addColumn<QString>("text");  // on Sunday 1996-05-12

        // A slash in the pattern stands for the date separator, so "mm/dd" prints with whatever
        // sDate gives; aaa is the Japanese short name of the weekday.
        QTest::newRow("date separator dash") << QByteArray("sDate=-") << QByteArray("mm/dd (aaa)") << "05-12 (日)";
        QTest::newRow("date separator dash, short date") << QByteArray("sDate=-") << QByteArray("ddddd") << "5-12-96";
        QTest::newRow("empty date separator is the default") << QByteArray("sDate=") << QByteArray("mm/dd") << "05/12";
        QTest::newRow("date separator takes its first character") << QByteArray("sDate=.-") << QByteArray("mm/dd") << "05.12";
        QTest::newRow("double-byte date separator is kept whole") << QByteArray("sDate=年") << QByteArray("mm/dd") << "05年12";
        // The second byte, 45, is the letter E in ASCII, so a reader going byte by byte would cut
        // this character in two.
        QTest::newRow("Shift-JIS date separator")  // ・ = 81 45
            << QByteArray("sDate=\x81\x45") << QByteArray("mm/dd") << "05・12";
        QTest::newRow("short date from the file") << QByteArray("sShortDate=yyyy/mm/dd") << QByteArray("ddddd") << "1996/05/12";
        QTest::newRow("short date with the file's separator")
            << QByteArray("sShortDate=yy/mm/dd\nsDate=.") << QByteArray("ddddd") << "96.05.12";
        QTest::newRow("Japanese short date") << QByteArray("sShortDate=yyyy年m月d日") << QByteArray("ddddd") << "1996年5月12日";
        // The literal is split before the d because d is a hex digit and would otherwise join the
        // escape 8E.
        QTest::newRow("Shift-JIS short date")  // 年 = 94 4E, 月 = 8C 8E, 日 = 93 FA
            << QByteArray("sShortDate=yy\x94\x4Em\x8C\x8E" "d\x93\xFA") << QByteArray("ddddd") << "96年5月12日";
        // Ten bytes of date, one blank and two kanji of two bytes each make exactly 15.
        QTest::newRow("short date of 15 bytes is kept") << QByteArray("sShortDate=yyyy/mm/dd 日曜") << QByteArray("ddddd")
                                                        << "1996/05/12 日曜";
        // The value has 16 bytes, 10 of date, 2 blanks and dddd. The cut takes the last d, so the
        // full weekday name becomes the short one.
        QTest::newRow("short date cut to 15 bytes makes dddd ddd") << QByteArray("sShortDate=yyyy/mm/dd  dddd") << QByteArray("ddddd")
                                                    << "1996/05/12  Sun";
        // The first 日 takes bytes 13 and 14. 曜 would take 15 and 16, so it goes whole, and
        // everything after it goes too.
        QTest::newRow("short date: kanji across byte 15 is dropped")
            << QByteArray("sShortDate=yyyy/mm/dd  日曜日") << QByteArray("ddddd") << "1996/05/12  日";
        // ddddd means the short date itself, so inside the short date it would never end. There
        // the built-in m/d/yy takes its place, still with the separator from the file, as the next
        // row shows.
        QTest::newRow("short date holding ddddd prints m/d/yy") << QByteArray("sShortDate=ddddd") << QByteArray("ddddd")
                                                                 << "5/12/96";
        QTest::newRow("short date holding ddddd, with separator")
            << QByteArray("sShortDate=ddddd\nsDate=-") << QByteArray("ddddd") << "5-12-96";
        QTest::newRow("short date holding dddddd prints m/d/yy") << QByteArray("sShortDate=(dddddd)")
                                                                  << QByteArray("ddddd") << "(5/12/96)";
        // Inside the short date c gives the date alone; the time that c adds elsewhere is left
        // out.
        QTest::newRow("short date holding c prints m/d/yy") << QByteArray("sShortDate=yyyy c") << QByteArray("ddddd")
                                                             << "1996 5/12/96";
        // The run of 15 letters acts as one c and prints the date once. The time comes from the
        // outer c, which is the pattern being formatted.
        QTest::newRow("short date of ccccc in c") << QByteArray("sShortDate=ccccccccccccccc") << QByteArray("c")
                                                  << "5/12/96 2:05:07 pm";
        QTest::newRow("empty short date prints nothing") << QByteArray("sShortDate=") << QByteArray("[ddddd]") << "[]";
        QTest::newRow("short date in quotes") << QByteArray("sShortDate=\" d.m.yy \"") << QByteArray("[ddddd]") << "[ 12.5.96 ]";
        // The quoted text ends where the short date ends, so the outer " dd" is still read as a
        // pattern and prints the day.
        QTest::newRow("unclosed quote in the short date stays inside it")
            << QByteArray("sShortDate=d 'x") << QByteArray("ddddd dd") << "12 x 12";
        // A settings file a fuzzer made: a byte order mark inside a value prints as itself, the
        // control byte too, and the s in it is the seconds; the value ends at its first NUL.
        static constexpr char fuzzed[] = "sShortDate=\xEF\xBB\xBF[s1\x1Er\0\0\0\0\0\0\0\0\0\0\x1E" "1\0\0";
        // At 14:05:07 the s gives 7 and the 1 after it is plain text, which makes the 71.
        QTest::newRow("short date beginning with a byte order mark")
            << QByteArray(fuzzed, sizeof fuzzed - 1)  // its zero bytes too
            << QByteArray("ddddd") << QString::fromUtf8("\xEF\xBB\xBF[71\x1Er");
        QTest::newRow("missing section is all defaults") << QByteArray("sShortDate=yyyy\n[other]") << QByteArray("ddddd") << "1996";
    }

    void dateSettings()
    {
        QFETCH(QByteArray, intl);
        QFETCH(QByteArray, pattern);
        QFETCH(QString, text);
        const TDateTime at = TDateTime::FromParts(1996, 5, 12, 14, 5, 7);
        const String shown = FormatDateTime(View(pattern), at, FromIntl(intl));
        // Checked on the raw bytes first, since Text would hide a broken sequence behind a
        // replacement character.
        QVERIFY(IsValidUtf8(shown));
        QCOMPARE(Text(shown), text);
    }

    void noFileIsDefaults()
    {
        const TFormatSettings fromNothing = TFormatSettings::FromProfile(TProfile{});
        // A key counts only in its own section: sTime under [windows] must leave the separator a
        // colon.
        const TFormatSettings fromOther = TFormatSettings::FromProfile(TProfile::FromBytes("[windows]\nsTime=.\n"));
        for (const TFormatSettings* s : {&fromNothing, &fromOther}) {
            QCOMPARE(Text(s->ShortDateFormat), QString("m/d/yy"));
            QCOMPARE(Text(s->LongDateFormat), QString("dddd, mmmm d, yyyy"));
            QCOMPARE(Text(s->ShortTimeFormat), QString("h:mm AMPM"));
            QCOMPARE(Text(s->LongTimeFormat), QString("h:mm:ss AMPM"));
            QCOMPARE(Text(s->DateSeparator), QString("/"));
            QCOMPARE(Text(s->TimeSeparator), QString(":"));
            QCOMPARE(Text(s->TimeAMString), QString("am"));
            QCOMPARE(Text(s->TimePMString), QString("pm"));
        }
        QCOMPARE(Text(TFormatSettings::Defaults().LongTimeFormat), QString("h:mm:ss AMPM"));
        // Holds only while nothing has replaced the global settings. Qt Test runs the slots in the
        // order they are declared, so this test stands before readOnceAtStartUp.
        QCOMPARE(Text(FormatSettings.LongTimeFormat), QString("h:mm:ss AMPM"));  // before start-up reads the file
    }

    // The settings are read once, at start-up: every later second the clock and the date line
    // are formatted with what the file held then, whatever happens to it while the program
    // runs and handles its events. The file ends in the afternoon marker without a line
    // break, so that a file read twice over would show as "PM[intl" where repeated lines would
    // not.
    void readOnceAtStartUp_data()
    {
        // These values all differ from those read at start-up, so a second reading would show: the
        // clock would become 14-05-08 and the date 05.12.
        AddFileChangeRows("[intl]\nsDate=.\nsTime=-\niTime=1\n");
    }

    void readOnceAtStartUp()
    {
        QFETCH(QByteArray, change);

        TempDir dir;
        QVERIFY(dir.Write("win.ini", QByteArray("[intl]\nsDate=-\niTLZero=1\nsTime=.\ns2359=PM")));
        // The environment must point at the test's directory before Initialize runs, because that
        // is when the file is read. The second variable names a directory this test does not
        // create, which keeps settings installed on the machine out of the result.
        const ScopedEnv configHome("XDG_CONFIG_HOME", dir.Path());
        const ScopedEnv configDirs("XDG_CONFIG_DIRS", dir.FilePath("none"));
        const ScopedFormatSettings restored(TFormatSettings::Defaults());
        ScopedNow now(1996, 5, 12, 14, 5, 7);
        Application->Initialize(0, nullptr);
        // Each part comes from a key in the file: 02 from iTLZero, the dots from sTime and PM from
        // s2359. This proves that the file was found, without which the checks after the change
        // would mean nothing.
        QCOMPARE(Text(FormatDateTime("tt", Now())), QString("02.05.07 PM"));
        QCOMPARE(Text(FormatDateTime("mm/dd", Now())), QString("05-12"));

        QVERIFY(ChangeFile(dir, "win.ini", change));
        // The program runs on: it handles whatever events came, and the next second comes.
        QTest::qWait(50);
        // A new second makes the clock's text differ from the first one, so it has to be formatted
        // again, after the change to the file.
        now.Set(TDateTime::FromParts(1996, 5, 12, 14, 5, 8));
        QCOMPARE(Text(FormatDateTime("tt", Now())), QString("02.05.08 PM"));
        QCOMPARE(Text(FormatDateTime("mm/dd", Now())), QString("05-12"));
    }

    // Files of random bytes, from the characters that mean something to the reader and bytes
    // that are valid in neither encoding: whatever they hold, the settings keep their limits and
    // every text formatted with them is valid UTF-8.
    void garbageKeepsTheLimits()
    {
        // The bytes FF, FD, 80 and A0 stand among brackets, quotes, line breaks and the letters of
        // the keys, so that some lines come close to real ones.
        static constexpr char Alphabet[] = "[]=;\"' \t\r\n\x81\x8C\xDF\xE3\xEF\xBB\xBF\xFF\x80\xA0\xFD"
                                           "intlsShortDatedyTime1159235iTLZeroPrefix0-1cdmgt";
        std::uint32_t state = 12345;  // a fixed seed: the same files every run
        // The unsigned state wraps around at 32 bits, which is well defined. The callers shift the
        // result down because the low bits of such a generator repeat after very few steps; the
        // lowest merely alternates.
        const auto next = [&] { return state = state * 1103515245u + 12345u; };
        const TDateTime at = TDateTime::FromParts(2019, 4, 30, 23, 59, 59, 999);
        for (int file = 0; file < 300; ++file) {
            QByteArray bytes = "[intl]\n";
            // The shift by 20 leaves 0 to 4095, so a file gets from 0 to 1999 bytes after its
            // header.
            const int length = static_cast<int>(next() >> 20) % 2000;
            // One is taken off the size to leave out the literal's closing NUL, so these files
            // hold no zero bytes.
            for (int i = 0; i < length; ++i) bytes += Alphabet[(next() >> 16) % (sizeof Alphabet - 1)];
            const TFormatSettings s = TFormatSettings::FromProfile(TProfile::FromBytes(View(bytes)));
            // The limits are in Shift-JIS bytes, so the UTF-8 size would be the wrong measure:
            // seven half-width katakana are within the marker's limit of 7 but 21 bytes long in
            // UTF-8.
            QVERIFY(Cp932Length(s.ShortDateFormat) <= TFormatSettings::MaxShortDateFormatBytes);
            QVERIFY(Cp932Length(s.TimeAMString) <= TFormatSettings::MaxTimeMarkerBytes);
            QVERIFY(Cp932Length(s.TimePMString) <= TFormatSettings::MaxTimeMarkerBytes);
            QVERIFY(Cp932Length(s.LongTimeFormat) <= TFormatSettings::MaxTimeFormatBytes);
            // Exactly one character: there is something in it, and the first character decoded
            // reaches to its end.
            QVERIFY(!s.DateSeparator.empty() && DecodeUtf8(s.DateSeparator, 0).length == s.DateSeparator.size());
            QVERIFY(!s.TimeSeparator.empty() && DecodeUtf8(s.TimeSeparator, 0).length == s.TimeSeparator.size());
            // The pattern uses every text the settings supply: both time patterns, both dates, the
            // separators and the markers. The bound on the size below would catch a short date
            // that keeps expanding itself.
            const String text = FormatDateTime("tt t c ddddd dddddd ampm", at, s);
            QVERIFY(IsValidUtf8(text));
            QVERIFY(text.size() < 1000);
        }
    }
};

// This main creates no Qt application object; the one test that needs start-up calls
// Application->Initialize itself.
QTEST_APPLESS_MAIN(tst_TFormatSettings)
#include "tst_TFormatSettings.moc"

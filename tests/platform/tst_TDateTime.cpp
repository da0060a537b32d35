// The date-time value: building it from parts that carry over, clamping at the ends of the
// years it can hold, and reading its parts back.
#include <QTest>

#include <climits>

#include "TDateTime.h"

namespace {

// "YYYY-MM-DD hh:mm:ss.zzz", the year with a sign when it is negative.
QString Describe(const TDateTime& t)
{
    const auto date = t.Date();
    const auto time = t.TimeOfDay();
    // The sign is printed apart from the digits: padding -44 itself to four places would count the
    // minus as one of them, while here the year prints as "-0044". Four is a minimum width, so
    // 32767 keeps its five digits.
    const int year = static_cast<int>(date.year());
    return QString("%1%2-%3-%4 %5:%6:%7.%8")
        .arg(year < 0 ? "-" : "")
        .arg(std::abs(year), 4, 10, QChar('0'))
        .arg(static_cast<unsigned>(date.month()), 2, 10, QChar('0'))
        .arg(static_cast<unsigned>(date.day()), 2, 10, QChar('0'))
        .arg(time.hours().count(), 2, 10, QChar('0'))
        .arg(time.minutes().count(), 2, 10, QChar('0'))
        .arg(time.seconds().count(), 2, 10, QChar('0'))
        .arg(time.subseconds().count(), 3, 10, QChar('0'));
}

// The first and last millisecond of the years std::chrono::year can hold, -32767 to 32767. Rows
// that clamp expect exactly these texts, down to the milliseconds.
const QString First = "-32767-01-01 00:00:00.000";
const QString Last = "32767-12-31 23:59:59.999";

}  // namespace

// FromParts is checked through Describe, so Date and TimeOfDay take part in each of its rows. A
// second test builds the value from a raw millisecond count, bypassing FromParts, and a third
// checks the weekday. Each test pairs with a _data slot that Qt Test runs first to fill its rows.
class tst_TDateTime : public QObject {
    Q_OBJECT

private slots:
    void fromParts_data()
    {
        // The values of a row must follow this column order and match its types exactly, since Qt
        // Test checks them at run time: month and day are uint, hence the u on their literals.
        QTest::addColumn<int>("year");
        QTest::addColumn<uint>("month");
        QTest::addColumn<uint>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("millisecond");
        QTest::addColumn<QString>("value");

        QTest::newRow("plain") << 2025 << 3u << 3u << 9 << 5 << 7 << 89 << "2025-03-03 09:05:07.089";
        QTest::newRow("month 13 is January of the next year") << 2024 << 13u << 1u << 0 << 0 << 0 << 0 << "2025-01-01 00:00:00.000";
        QTest::newRow("month 0 is December of the year before") << 2025 << 0u << 1u << 0 << 0 << 0 << 0 << "2024-12-01 00:00:00.000";
        QTest::newRow("month 25 is two years on") << 2000 << 25u << 1u << 0 << 0 << 0 << 0 << "2002-01-01 00:00:00.000";
        // Day 0 is one day before the 1st, so day 0 of March 2024 gives 29 February, and the next
        // row gives 28 February for 2023.
        QTest::newRow("day 0 is the last of a leap February") << 2024 << 3u << 0u << 0 << 0 << 0 << 0 << "2024-02-29 00:00:00.000";
        QTest::newRow("day 0 is the last of a common February") << 2023 << 3u << 0u << 0 << 0 << 0 << 0 << "2023-02-28 00:00:00.000";
        QTest::newRow("day 32 of January is 1 February") << 2025 << 1u << 32u << 0 << 0 << 0 << 0 << "2025-02-01 00:00:00.000";
        QTest::newRow("1900 is no leap year") << 1900 << 2u << 29u << 0 << 0 << 0 << 0 << "1900-03-01 00:00:00.000";
        QTest::newRow("2000 is a leap year") << 2000 << 2u << 29u << 0 << 0 << 0 << 0 << "2000-02-29 00:00:00.000";
        QTest::newRow("hour 24 is midnight of the next day") << 1999 << 12u << 31u << 24 << 0 << 0 << 0 << "2000-01-01 00:00:00.000";
        QTest::newRow("hour -1 is 23 of the day before") << 2025 << 3u << 1u << -1 << 0 << 0 << 0 << "2025-02-28 23:00:00.000";
        // Second 60 makes a full minute, which carries through minute, hour, day, month and year
        // to 2017-01-01.
        QTest::newRow("leap second carries into the next minute") << 2016 << 12u << 31u << 23 << 59 << 60 << 0 << "2017-01-01 00:00:00.000";
        QTest::newRow("minute 90") << 2025 << 3u << 3u << 9 << 90 << 0 << 0 << "2025-03-03 10:30:00.000";
        QTest::newRow("millisecond 1000 is the next second") << 2025 << 3u << 3u << 9 << 5 << 7 << 1000 << "2025-03-03 09:05:08.000";
        QTest::newRow("millisecond -1 is the one before") << 2025 << 1u << 1u << 0 << 0 << 0 << -1 << "2024-12-31 23:59:59.999";
        QTest::newRow("year 0 exists") << 0 << 1u << 1u << 0 << 0 << 0 << 0 << "0000-01-01 00:00:00.000";
        QTest::newRow("negative year") << -44 << 3u << 15u << 0 << 0 << 0 << 0 << "-0044-03-15 00:00:00.000";

        QTest::newRow("first millisecond") << -32767 << 1u << 1u << 0 << 0 << 0 << 0 << First;
        QTest::newRow("last millisecond") << 32767 << 12u << 31u << 23 << 59 << 59 << 999 << Last;
        // Second 59 and millisecond 1000 add up to 32768-01-01 00:00:00.000, one millisecond past
        // the range, so the result is the end rather than a wrapped value.
        QTest::newRow("one past the last clamps to it") << 32767 << 12u << 31u << 23 << 59 << 59 << 1000 << Last;
        QTest::newRow("one before the first clamps to it") << -32767 << 1u << 1u << 0 << 0 << 0 << -1 << First;
        QTest::newRow("year past the range is the last millisecond") << 40000 << 1u << 1u << 0 << 0 << 0 << 0 << Last;
        QTest::newRow("month carrying past the range is the last millisecond") << 32767 << 13u << 1u << 0 << 0 << 0 << 0 << Last;
        QTest::newRow("year before the range is the first millisecond") << -40000 << 12u << 31u << 23 << 0 << 0 << 0 << First;
        QTest::newRow("last day of the year before the range is the first millisecond")
            << -32768 << 12u << 31u << 0 << 0 << 0 << 0 << First;
        // Year 32768 alone is out of range, but day 0 of its January is 32767-12-31. The expected
        // time is 00:00, not 23:59:59.999 as in Last, so clamping has to wait until the parts are
        // added up; clamping the year first would fail here.
        QTest::newRow("day 0 brings a year past the range back") << 32768 << 1u << 0u << 0 << 0 << 0 << 0 << "32767-12-31 00:00:00.000";
        QTest::newRow("hour -1 brings a year past the range back") << 32768 << 1u << 1u << -1 << 0 << 0 << 0 << "32767-12-31 23:00:00.000";
        QTest::newRow("day 32 brings a year before the range in") << -32768 << 12u << 32u << 0 << 0 << 0 << 0 << First;
        QTest::newRow("largest year") << INT_MAX << 12u << 31u << 0 << 0 << 0 << 0 << Last;
        QTest::newRow("smallest year") << INT_MIN << 1u << 1u << 0 << 0 << 0 << 0 << First;
        // UINT_MAX months are about 358 million years, and UINT_MAX days in the next row about
        // 11.8 million, so both end at Last. The carry needs arithmetic wider than 32 bits, or the
        // sum could wrap back into the range.
        QTest::newRow("largest month") << 2025 << UINT_MAX << 1u << 0 << 0 << 0 << 0 << Last;
        QTest::newRow("largest day") << 2025 << 1u << UINT_MAX << 0 << 0 << 0 << 0 << Last;
        QTest::newRow("smallest hour") << 2025 << 1u << 1u << INT_MIN << 0 << 0 << 0 << First;
        QTest::newRow("every part at its largest") << INT_MAX << UINT_MAX << UINT_MAX << INT_MAX << INT_MAX << INT_MAX << INT_MAX << Last;
        QTest::newRow("smallest year, largest day") << INT_MIN << 1u << UINT_MAX << 0 << 0 << 0 << 0 << First;
        QTest::newRow("smallest parts from a year in range")
            << 2025 << 1u << 0u << INT_MIN << INT_MIN << INT_MIN << INT_MIN << First;
    }

    void fromParts()
    {
        QFETCH(int, year);
        QFETCH(uint, month);
        QFETCH(uint, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(int, second);
        QFETCH(int, millisecond);
        QFETCH(QString, value);
        QCOMPARE(Describe(TDateTime::FromParts(year, month, day, hour, minute, second, millisecond)), value);
    }

    void valueOutsideTheRangeReadsAsItsEnd_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("value");

        QTest::newRow("epoch") << qint64(0) << "1970-01-01 00:00:00.000";
        // One millisecond before the epoch has to round down to the day before; division that
        // truncates towards zero would give 1970-01-01 with a negative time of day.
        QTest::newRow("before the epoch") << qint64(-1) << "1969-12-31 23:59:59.999";
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << Last;
        QTest::newRow("smallest count") << std::numeric_limits<qint64>::min() << First;
    }

    void valueOutsideTheRangeReadsAsItsEnd()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, value);
        const TDateTime t{std::chrono::local_time<std::chrono::milliseconds>{std::chrono::milliseconds{milliseconds}}};
        QCOMPARE(Describe(t), value);
    }

    void dayOfWeek_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<uint>("month");
        QTest::addColumn<uint>("day");
        QTest::addColumn<uint>("weekday");

        QTest::newRow("Sunday 1996-05-12 is 0") << 1996 << 5u << 12u << 0u;
        QTest::newRow("Monday 2025-03-03 is 1") << 2025 << 3u << 3u << 1u;
        QTest::newRow("Saturday 2000-01-01 is 6") << 2000 << 1u << 1u << 6u;
        QTest::newRow("Thursday 1970-01-01 is 4") << 1970 << 1u << 1u << 4u;
        QTest::newRow("Friday 1582-10-15") << 1582 << 10u << 15u << 5u;
    }

    void dayOfWeek()
    {
        QFETCH(int, year);
        QFETCH(uint, month);
        QFETCH(uint, day);
        QFETCH(uint, weekday);
        // The last millisecond of the day is used so that rounding up to a whole day would show as
        // the next weekday. c_encoding counts from Sunday as 0 to Saturday as 6, where
        // iso_encoding would give 7 for Sunday.
        QCOMPARE(TDateTime::FromParts(year, month, day, 23, 59, 59, 999).DayOfWeek().c_encoding(), weekday);
    }
};

QTEST_APPLESS_MAIN(tst_TDateTime)
#include "tst_TDateTime.moc"

// Now(): the clock a test puts in place, and the system clock's local time, which follows the
// environment's TZ as it changes and converts every second as the C library does.
#include <QFile>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string_view>

#include "SysUtils.h"
#include "TestSupport.h"
#include "private/WallClock.h"

namespace {

const TDateTime SundayAfternoon = TDateTime::FromParts(1996, 5, 12, 14, 5, 7, 89);
const TDateTime SundayMidnight = TDateTime::FromParts(1996, 5, 12);
const TDateTime MondayMorning = TDateTime::FromParts(2025, 3, 3, 9, 5, 7, 4);

// TZ set for one test and read afresh by the C library, then put back and read again, also
// when the test fails half way.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) : env_(std::in_place, "TZ", zone) { tzset(); }
    ~ScopedZone()
    {
        env_.reset();
        tzset();
    }
    ScopedZone(const ScopedZone&) = delete;
    ScopedZone& operator=(const ScopedZone&) = delete;

private:
    std::optional<ScopedEnv> env_;
};

}  // namespace

class tst_Now : public QObject {
    Q_OBJECT

private slots:
    void nowComesFromTheInstalledSource()
    {
        {
            const ScopedNow outer(SundayAfternoon);
            QCOMPARE(Now(), SundayAfternoon);
            {
                ScopedNow inner(MondayMorning);
                QCOMPARE(Now(), MondayMorning);
                inner.Set(SundayMidnight);
                QCOMPARE(Now(), SundayMidnight);
            }
            QCOMPARE(Now(), SundayAfternoon);  // the inner clock put the outer one back
        }
        // The system clock again: some time after this test was written.
        QVERIFY(Now().Date().year() >= std::chrono::year{2025});

        // And the same clock the ticks are aimed by: in UTC, where the tests run, its reading
        // lies between two readings of the wall clock, to the millisecond.
        const char* zone = std::getenv("TZ");
        if (zone == nullptr || std::string_view(zone) != "UTC")
            QSKIP("needs TZ=UTC");
        using namespace std::chrono;
        const auto before = floor<milliseconds>(WallClockNow()).time_since_epoch();
        const auto now = Now().Value.time_since_epoch();
        const auto after = floor<milliseconds>(WallClockNow()).time_since_epoch();
        QVERIFY2(before <= now && now <= after, qPrintable(QString("%1 <= %2 <= %3")
                                                               .arg(before.count())
                                                               .arg(now.count())
                                                               .arg(after.count())));
    }

    // The system clock follows a TZ that was changed and then read again, and back again.
    void nowFollowsAChangedTimeZone()
    {
        const char* zone = std::getenv("TZ");
        if (zone == nullptr || std::string_view(zone) != "UTC")
            QSKIP("needs TZ=UTC");
        using namespace std::chrono;
        const ScopedZone inUtc("UTC");
        const auto offsetOf = [](const char* tz) {
            setenv("TZ", tz, 1);
            ReadTimeZoneAgain();
            const auto local = Now().Value.time_since_epoch();
            const auto utc = floor<milliseconds>(WallClockNow()).time_since_epoch();
            return round<minutes>(local - utc);
        };
        const minutes utc = offsetOf("UTC");
        const minutes tokyo = offsetOf("JST-9");
        const minutes back = offsetOf("UTC");
        QCOMPARE(utc.count(), 0);
        QCOMPARE(tokyo.count(), 9 * 60);
        QCOMPARE(back.count(), 0);
    }

    // Each second of a span across a change of the zone's offset, read in order, is the zone's
    // own local time, to the millisecond of the reading.
    void localTimeIsTheZonesAtEverySecond_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<qint64>("from");  // seconds since the epoch; the span runs 10 minutes on
        QTest::addRow("summer time begins") << QByteArray("Europe/Berlin") << qint64(1774745700);   // 2026-03-29 00:55 UTC
        QTest::addRow("summer time ends") << QByteArray("Europe/Berlin") << qint64(1792890900);     // 2026-10-25 00:55 UTC
        QTest::addRow("from mean time, seconds in the offset, before 1970")
            << QByteArray("Asia/Tokyo") << qint64(-2587712700);  // 1887-12-31 14:55 UTC
        QTest::addRow("offset of whole seconds") << QByteArray("XST-5:30:17") << qint64(1766275200);
        QTest::addRow("half-hour zone") << QByteArray("Asia/Kolkata") << qint64(1766275200);
        QTest::addRow("leap second") << QByteArray("right/UTC") << qint64(1483228500);  // 2016-12-31 23:55 UTC
    }
    void localTimeIsTheZonesAtEverySecond()
    {
        QFETCH(QByteArray, zone);
        QFETCH(qint64, from);
        if (!zone.contains('-') && !QFile::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(zone)))
            QSKIP("the zone is not installed");
        const ScopedZone inZone(zone.constData());
        QString wrong;
        for (qint64 s = from; s < from + 600 && wrong.isEmpty(); ++s) {
            const time_t seconds = time_t(s);
            tm expected{};
            QVERIFY(localtime_r(&seconds, &expected));
            const TDateTime got = LocalTimeOf(timespec{seconds, 250'000'000});
            const TDateTime want = TDateTime::FromParts(expected.tm_year + 1900, unsigned(expected.tm_mon + 1),
                                                        unsigned(expected.tm_mday), expected.tm_hour, expected.tm_min,
                                                        expected.tm_sec, 250);
            if (!(got == want))
                wrong = QStringLiteral("at %1: %2, the zone says %3")
                            .arg(s)
                            .arg(QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", got)))
                            .arg(QString::fromStdString(FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", want)));
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_APPLESS_MAIN(tst_Now)
#include "tst_Now.moc"

// When the wall-clock timer wakes: the first tick about one interval after the start, what a
// wake-up that comes on time, late, early or after a change of the clock does, and the next
// boundary. Times are nanoseconds since the epoch, so a row reads as an exact instant.
#include <QTest>

#include "TickSchedule.h"

namespace {

using TickSchedule::TimePoint;

// The type is qint64 so that products such as 86400 * S are computed in 64 bits; in a 32-bit int
// they would overflow.
constexpr qint64 MS = 1'000'000;  // a millisecond in nanoseconds
constexpr qint64 S = 1000 * MS;   // a second
// A whole second of November 2023: the base of most rows.
constexpr qint64 B = 1'700'000'000 * S;

// The nanoseconds convert implicitly to the duration of TimePoint, which compiles only if nothing
// is lost: a coarser integer duration would fail to build here instead of rounding the rows.
TimePoint At(qint64 ns) { return TimePoint(std::chrono::nanoseconds(ns)); }
// count() is in TimePoint's own unit, so comparing it with the rows relies on that unit being the
// nanosecond.
qint64 Ns(TimePoint t) { return t.time_since_epoch().count(); }

}  // namespace

// Qt Test runs the private slots as tests and calls the slot of the same name ending in _data
// first to fill the table, so the two names must stay paired. The test slot then runs once for
// each row.
class tst_TickSchedule : public QObject {
    Q_OBJECT

private slots:
    // The expected value is start plus interval, rounded to the nearest multiple of the interval
    // since the epoch, with a half going up. From .499 the sum 1.499 s rounds to 1 s; from .500
    // the sum 1.5 s rounds to 2 s. The first wait therefore stays within half an interval of the
    // full one.
    void firstTick_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<int>("interval");  // milliseconds
        QTest::addColumn<qint64>("first");

        QTest::newRow("start on a whole second: one second later") << B << 1000 << B + S;
        QTest::newRow("start at .001: the next second") << B + 1 * MS << 1000 << B + S;
        QTest::newRow("start at .499: half a second and a bit") << B + 499 * MS << 1000 << B + S;
        QTest::newRow("a nanosecond before the half") << B + 500 * MS - 1 << 1000 << B + S;
        QTest::newRow("start at .500: the half rounds up to 1.5 s") << B + 500 * MS << 1000 << B + 2 * S;
        QTest::newRow("start at .501: the second after next") << B + 501 * MS << 1000 << B + 2 * S;
        QTest::newRow("start at .999") << B + 999 * MS << 1000 << B + 2 * S;
        // -4.7 s plus one second is -3.7 s, whose nearest whole second is -4 s. Rounding has to
        // work the same way on negative times.
        QTest::newRow("before the epoch, at -4.7 s") << -5 * S + 300 * MS << 1000 << -4 * S;
        // The cast matters: the type of a streamed value must match its column, and a plain -1 is
        // an int.
        QTest::newRow("a nanosecond before the epoch") << qint64(-1) << 1000 << S;
        QTest::newRow("at the epoch itself") << qint64(0) << 1000 << S;
        // .100 plus .500 is .600, nearer to .500 than to 1.000; in the next row .300 plus .500 is
        // .800, nearer to 1.000.
        QTest::newRow("half-second timer at .100: the boundary at .500") << B + 100 * MS << 500 << B + 500 * MS;
        QTest::newRow("half-second timer at .300: the boundary at 1.000") << B + 300 * MS << 500 << B + S;
        // 0.2 ms plus the substituted 1 ms is 1.2 ms, which rounds to 1 ms.
        QTest::newRow("zero interval counts as a millisecond") << B + 200'000 << 0 << B + 1 * MS;
    }

    void firstTick()
    {
        QFETCH(qint64, start);
        QFETCH(int, interval);
        QFETCH(qint64, first);

        QCOMPARE(Ns(TickSchedule::FirstTick(At(start), std::chrono::milliseconds(interval))), first);
    }

    // A wake-up at or after the target ticks once and aims at the first boundary after now. One
    // that is early by up to a quarter of the interval does not tick and keeps its target. One
    // that is earlier still is taken for a clock set back: it ticks and aims from now.
    void onWake_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<qint64>("next");

        QTest::newRow("on time") << B << B << 1000 << true << B + S;
        QTest::newRow("a millisecond late") << B + 1 * MS << B << 1000 << true << B + S;
        // The tick shows the second it was aimed at; the next one still comes on its boundary.
        QTest::newRow("late by most of a second, no second skipped") << B + 999 * MS << B << 1000 << true << B + S;
        // Now is itself a boundary here, and the next target must lie strictly after it, hence two
        // seconds on.
        QTest::newRow("late by exactly one interval") << B + S << B << 1000 << true << B + 2 * S;
        QTest::newRow("after a stop of 5 s: one tick, no backlog") << B + 5 * S + 300 * MS << B << 1000 << true
                                                                   << B + 6 * S;
        QTest::newRow("clock set forward a day") << B + 86400 * S + 400 * MS << B << 1000 << true
                                                 << B + 86401 * S;
        // Early by a slewed millisecond: sleep the rest rather than show the old second again.
        QTest::newRow("3 ms early sleeps the rest") << B - 3 * MS << B << 1000 << false << B;
        QTest::newRow("a nanosecond early sleeps the rest") << B - 1 << B << 1000 << false << B;
        QTest::newRow("early by exactly a quarter still sleeps") << B - 250 * MS << B << 1000 << false << B;
        // The next boundary after now is B again, the same as the old target, so only the tick
        // flag tells this row from the one above.
        QTest::newRow("early by more than a quarter: the clock went back") << B - 250 * MS - 1 << B << 1000 << true
                                                                           << B;
        QTest::newRow("clock set back an hour: ticks at once and realigns")
            << B - 3600 * S + 200 * MS << B << 1000 << true << B - 3599 * S;
        QTest::newRow("clock set back an hour onto a whole second") << B - 3600 * S << B << 1000 << true
                                                                    << B - 3599 * S;
        QTest::newRow("before the epoch, on time") << -10 * S << -10 * S << 1000 << true << -9 * S;
        QTest::newRow("before the epoch, a little late") << -10 * S + 20 * MS << -10 * S << 1000 << true << -9 * S;
        QTest::newRow("half-second timer, a little late") << B + 520 * MS << B + 500 * MS << 500 << true << B + S;
        // The limit scales with the interval: a quarter of 500 ms is 125 ms, so 100 ms early
        // sleeps and 200 ms early ticks.
        QTest::newRow("half-second timer, 100 ms early sleeps") << B + 400 * MS << B + 500 * MS << 500 << false
                                                                << B + 500 * MS;
        QTest::newRow("half-second timer, 200 ms early ticks") << B + 300 * MS << B + 500 * MS << 500 << true
                                                               << B + 500 * MS;
        QTest::newRow("zero interval, on time: a millisecond on") << B << B << 0 << true << B + 1 * MS;
        QTest::newRow("negative interval, on time: a millisecond on") << B << B << -1000 << true << B + 1 * MS;
    }

    void onWake()
    {
        QFETCH(qint64, now);
        QFETCH(qint64, target);
        QFETCH(int, interval);
        QFETCH(bool, tick);
        QFETCH(qint64, next);

        const auto wake = TickSchedule::OnWake(At(now), At(target), std::chrono::milliseconds(interval));
        // QCOMPARE leaves the slot on a mismatch, so a wrong tick hides the result of the checks
        // below it for that row.
        QCOMPARE(wake.tick, tick);
        QCOMPARE(Ns(wake.target), next);
        // Whatever happened, the next wake-up is never in the past.
        QVERIFY(wake.target > At(now));
    }

    // The boundary is a multiple of the interval since the epoch and strictly later than now, so a
    // time already on one moves a whole interval on.
    void nextBoundary_data()
    {
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("interval");
        QTest::addColumn<qint64>("next");

        QTest::newRow("exactly on a boundary: the next one") << B << 1000 << B + S;
        QTest::newRow("a nanosecond after a boundary") << B + 1 << 1000 << B + S;
        QTest::newRow("a nanosecond before a boundary") << B - 1 << 1000 << B;
        QTest::newRow("mid-second") << B + 500 * MS << 1000 << B + S;
        QTest::newRow("the epoch") << qint64(0) << 1000 << S;
        // This needs division that rounds down: -1 ns belongs to the second starting at -1 s, so
        // the next boundary is 0. Division that truncates toward zero would put it in second 0 and
        // give 1 s.
        QTest::newRow("a nanosecond before the epoch") << qint64(-1) << 1000 << qint64(0);
        QTest::newRow("before the epoch, mid-second") << -S - 500 * MS << 1000 << -S;
        QTest::newRow("before the epoch, on a boundary") << -2 * S << 1000 << -S;
        QTest::newRow("half-second boundaries") << B + 700 * MS << 500 << B + S;
        QTest::newRow("zero interval: the next millisecond") << B + 300 << 0 << B + 1 * MS;
        // Used as it stands, a negative interval could step backwards, so the row expects it to be
        // treated as 1 ms.
        QTest::newRow("negative interval: the next millisecond, not an earlier time") << B + 300 << -1000
                                                                                      << B + 1 * MS;
        // B is 20 s past a whole minute, so this row builds its own base: 60,000 s is minute 1000,
        // and 59 s later the next boundary is minute 1001.
        QTest::newRow("a minute timer ticks on the minute") << 60 * S * 1000 + 59 * S << 60000 << 60 * S * 1001;
    }

    void nextBoundary()
    {
        QFETCH(qint64, now);
        QFETCH(int, interval);
        QFETCH(qint64, next);

        QCOMPARE(Ns(TickSchedule::NextBoundary(At(now), std::chrono::milliseconds(interval))), next);
    }
};

// No application object is created; the functions under test get their times as arguments, so no
// event loop is needed.
QTEST_APPLESS_MAIN(tst_TickSchedule)
#include "tst_TickSchedule.moc"

// The watch on the time zone's file: each way a zone file or its link is replaced reads the zone
// again and says so, after which local time is the new zone's; a change to another file beside
// it does neither. The zone is the file TZ names, in a temporary directory.
#include <QCoreApplication>
#include <QTest>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "TestSupport.h"
#include "private/WallClock.h"
#include "private/WallClockZone.h"

namespace {

const QString ZoneInfo = QStringLiteral("/usr/share/zoneinfo/");
// UTC+14 and UTC-12 (the POSIX names count the other way).
const QString East = ZoneInfo + "Etc/GMT-14";
const QString West = ZoneInfo + "Etc/GMT+12";

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Hours east of UTC that local time stands at now.
int OffsetHours()
{
    using namespace std::chrono;
    const timespec now = WallClockReading();
    const auto local = LocalTimeOf(now).Value.time_since_epoch();
    return static_cast<int>(round<hours>(local - seconds(now.tv_sec)).count());
}

}  // namespace

class tst_WallClockZone : public QObject {
    Q_OBJECT

private slots:
    // Each row set TZ for itself; the zone it read goes with it.
    void cleanup() { ReadTimeZoneAgain(); }

    // How the zone is set up ("link": a link to East; "file": a copy of it), and what then
    // happens: the zone comes to be West's, or (another) a file beside it changes.
    void followsTheZoneFile_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("follows");
        QTest::newRow("link replaced by a new link renamed over it") << "link" << "rename link" << true;
        QTest::newRow("link removed, then made again (ln -sf)") << "link" << "remake link" << true;
        QTest::newRow("file replaced by one renamed over it") << "file" << "rename file" << true;
        QTest::newRow("file written in place") << "file" << "write" << true;
        QTest::newRow("file removed, then made again") << "file" << "remove and copy" << true;
        QTest::newRow("another file in the directory replaced") << "link" << "another" << false;
    }
    void followsTheZoneFile()
    {
        QFETCH(QString, zone);
        QFETCH(QString, change);
        QFETCH(bool, follows);
        if (!QFile::exists(East) || !QFile::exists(West))
            QSKIP("the zone database is not installed");
        const TempDir dir;
        const QString path = dir.FilePath("localtime");
        const QByteArray file = QFile::encodeName(path);
        const QByteArray west = QFile::encodeName(West);
        const QByteArray next = file + ".new";
        QVERIFY(zone == "link" ? QFile::link(East, path) : QFile::copy(East, path));
        QVERIFY(dir.Write("other", "x"));
        const ScopedEnv tz("TZ", (":" + path).toLocal8Bit().constData());
        ReadTimeZoneAgain();
        QCOMPARE(OffsetHours(), 14);

        int told = 0;
        const WallClockZone watch([&told] { ++told; });
        bool made = false;
        if (change == "rename link")
            made = symlink(west.constData(), next.constData()) == 0 && std::rename(next, file) == 0;
        else if (change == "remake link")
            made = unlink(file.constData()) == 0 && symlink(west.constData(), file.constData()) == 0;
        else if (change == "rename file")
            made = QFile::copy(West, path + ".new") && std::rename(next, file) == 0;
        else if (change == "write")
            made = dir.Write("localtime", Contents(West));
        else if (change == "remove and copy")
            made = QFile::remove(path) && QFile::copy(West, path);
        else if (change == "another")
            made = dir.Write("other.new", "y") && std::rename(dir.NativePath("other.new").c_str(), dir.NativePath("other").c_str()) == 0;
        QVERIFY(made);
        if (follows) {
            QTRY_VERIFY_WITH_TIMEOUT(told > 0, 2000);
            QCOMPARE(OffsetHours(), -12);
        } else {
            QTest::qWait(200);
            QCOMPARE(told, 0);
            QCOMPARE(OffsetHours(), 14);
        }
    }

    // Without TZ the zone is the system's link; an empty TZ is UTC and names no file; a name is
    // looked up in the zone database, or in TZDIR when that is set.
    void zoneFileIsTheOneTheLibraryReads_data()
    {
        QTest::addColumn<QByteArray>("tz");  // "-": unset
        QTest::addColumn<QByteArray>("tzdir");
        QTest::addColumn<QString>("file");
        QTest::newRow("no TZ") << QByteArray("-") << QByteArray() << "/etc/localtime";
        QTest::newRow("empty TZ") << QByteArray("") << QByteArray() << "";
        QTest::newRow("path after a colon") << QByteArray(":/srv/zone") << QByteArray() << "/srv/zone";
        QTest::newRow("path") << QByteArray("/srv/zone") << QByteArray() << "/srv/zone";
        QTest::newRow("name") << QByteArray(":Asia/Tokyo") << QByteArray() << "/usr/share/zoneinfo/Asia/Tokyo";
        QTest::newRow("name in TZDIR") << QByteArray("Asia/Tokyo") << QByteArray("/opt/tz") << "/opt/tz/Asia/Tokyo";
    }
    void zoneFileIsTheOneTheLibraryReads()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QByteArray, tzdir);
        QFETCH(QString, file);
        const ScopedEnv zoneDir("TZDIR", tzdir.isEmpty() ? nullptr : tzdir.constData());
        const ScopedEnv zone("TZ", tz == "-" ? nullptr : tz.constData());
        QCOMPARE(QString::fromStdString(WallClockZone::ZoneFile()), file);
    }
};

QTEST_GUILESS_MAIN(tst_WallClockZone)
#include "tst_WallClockZone.moc"

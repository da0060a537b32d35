// The picture loader against a generated corpus: tests/corpus/make-bitmaps writes small
// pictures in every depth and compression the loader takes, each with a PNG of what it must
// show, and broken variants of them, one fault each. Every file is one row here: a valid one
// must show exactly its PNG, a broken one must be refused as an invalid bitmap and leave the
// picture shown before it as it was, and a zero-byte one gives an empty picture.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <algorithm>
#include <string>

#include "Exceptions.h"
#include "TPicture.h"
#include "TestSupport.h"
#include "platform/bitmap_fixtures.h"
#include "platform/private/TPicture_p.h"

namespace {

// The picture each load starts from: 3 x 2 of one colour.
constexpr QRgb Before = 0x123456;
constexpr int BeforeWidth = 3, BeforeHeight = 2;

QString Hex(QRgb c) { return QString("#%1").arg(c, 8, 16, QChar('0')); }

// Where a decoded picture first differs from the expected one, or an empty string.
QString FirstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size())
        return QString("%1 x %2, not %3 x %4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QString("pixel (%1, %2) is %3, not %4")
                    .arg(x).arg(y).arg(Hex(actual.pixel(x, y)), Hex(expected.pixel(x, y)));
        }
    }
    return {};
}

// Collects what Qt warns of while it lives, instead of printing it: a file the loader takes
// should not make the decoder complain, once per load, on the user's terminal.
class CapturedWarnings {
public:
    CapturedWarnings() { previous_ = qInstallMessageHandler(&CapturedWarnings::Handle); }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(previous_);
        messages_.clear();
    }
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;

    // The first message and how many there were, or an empty string.
    QString Summary() const
    {
        if (messages_.isEmpty())
            return {};
        return QString("Qt warned %1 times, first \"%2\"").arg(messages_.size()).arg(messages_.first());
    }

private:
    static void Handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type != QtDebugMsg && type != QtInfoMsg)
            messages_.append(message);
    }
    static inline QStringList messages_;
    QtMessageHandler previous_ = nullptr;
};

// Loads the file into a picture that shows something already and says what came of it in the
// manifest's words: "shown", "invalid" or "empty", each followed by what went wrong, if anything.
QString LoadAndDescribe(const QString& path, const QString& expectedPng)
{
    TPicture picture;
    picture.LoadFromData(bmp::solid(BeforeWidth, BeforeHeight, Before));
    int changes = 0;
    picture.OnChange = [&] { ++changes; };

    QString thrownClass, thrownMessage;
    CapturedWarnings warnings;
    try {
        picture.LoadFromFile(QFile::encodeName(path).toStdString());
    } catch (const Exception& e) {
        thrownClass = QString::fromStdString(e.ClassName());
        thrownMessage = QString::fromStdString(e.Message());
    } catch (const std::exception& e) {
        thrownClass = "std::exception";
        thrownMessage = QString::fromLocal8Bit(e.what());
    }

    if (!thrownClass.isEmpty()) {
        QStringList faults;
        if (thrownClass != "EInvalidGraphic" || thrownMessage != "ビットマップイメージが不正です")
            faults << QString("%1: %2").arg(thrownClass, thrownMessage);
        if (changes != 0)
            faults << QString("OnChange called %1 times").arg(changes);
        const QImage& kept = PictureImage(picture);
        if (kept.size() != QSize(BeforeWidth, BeforeHeight) || kept.pixel(2, 1) != (Before | 0xFF000000))
            faults << "the previous picture changed";
        return faults.isEmpty() ? "invalid" : "invalid, but " + faults.join(", ");
    }

    QStringList faults;
    if (const QString warned = warnings.Summary(); !warned.isEmpty())
        faults << warned;
    if (changes != 1)
        faults << QString("OnChange called %1 times").arg(changes);
    if (picture.Empty())
        return faults.isEmpty() ? "empty" : "empty, but " + faults.join(", ");

    if (expectedPng.isEmpty())
        return "shown";  // whatever it looks like, it was not to be shown at all
    const QImage expected(expectedPng, "PNG");
    if (expected.isNull())
        return "shown, but the expected PNG does not load";
    const QString difference = FirstDifference(PictureImage(picture), expected);
    if (!difference.isEmpty())
        faults << difference;
    return faults.isEmpty() ? "shown" : "shown, but " + faults.join(", ");
}

// Rows the loader gets wrong today, each with what goes wrong. They stay in the table, so that
// the fix shows as an unexpected pass.
}  // namespace

class tst_BitmapCorpus : public QObject {
    Q_OBJECT

    TempDir dir_;
    struct Entry {
        QString file, outcome, png, description;
    };
    QList<Entry> entries_;

private slots:
    // Writes the corpus: the generator lies beside this file's directory in the source tree.
    void initTestCase()
    {
        QVERIFY(dir_.IsValid());
        const QString generator =
            QDir(QFileInfo(QStringLiteral(__FILE__)).absolutePath()).filePath("../corpus/make-bitmaps");
        QVERIFY2(QFileInfo::exists(generator), qPrintable(generator));

        QProcess run;
        run.start("/usr/bin/python3", {generator, dir_.Path()});
        QVERIFY2(run.waitForStarted(), qPrintable(run.errorString()));
        QVERIFY(run.waitForFinished(-1));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QVERIFY2(run.exitCode() == 0, run.readAllStandardError().constData());

        QFile manifest(dir_.FilePath("manifest.tsv"));
        QVERIFY(manifest.open(QIODevice::ReadOnly | QIODevice::Text));
        while (!manifest.atEnd()) {
            QString line = QString::fromUtf8(manifest.readLine());
            if (line.endsWith('\n'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QStringList f = line.split('\t');
            QCOMPARE(f.size(), 4);
            entries_.append({f[0], f[1], f[2] == "-" ? QString() : f[2], f[3]});
        }
        // A generator that wrote nothing, or only one kind, would let every row pass unseen.
        for (const char* outcome : {"shown", "invalid", "empty"}) {
            QVERIFY2(std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.outcome == outcome; }),
                     outcome);
        }
    }

    void loadsAsTheManifestSays_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("png");
        for (const Entry& e : entries_) {
            QTest::newRow(e.description.toUtf8().constData())
                << dir_.FilePath(e.file) << e.outcome << (e.png.isEmpty() ? QString() : dir_.FilePath(e.png));
        }
    }

    void loadsAsTheManifestSays()
    {
        QFETCH(QString, file);
        QFETCH(QString, outcome);
        QFETCH(QString, png);

        QFile bytes(file);
        QVERIFY(bytes.open(QIODevice::ReadOnly));
        KeepFuzzSeed("fuzz_picture", bytes.readAll());

        const QString result = LoadAndDescribe(file, png);
        QCOMPARE(result, outcome);
    }
};

QTEST_GUILESS_MAIN(tst_BitmapCorpus)
#include "tst_BitmapCorpus.moc"

// The labels' face: "ＭＳ Ｐゴシック" resolves to an installed Japanese gothic face that has a
// glyph for every character the program can show, and to the first face of the substitution
// list that is installed, whichever fonts the machine has besides.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "platform/private/Fonts.h"

namespace {

QString SourceDir() { return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("../..")); }

TFont LabelFont()
{
    TFont font;
    font.SetName("ＭＳ Ｐゴシック");
    font.SetHeight(48);
    return font;
}

// Every character of every text the program shows comes from a quoted text of these files:
// the window's definition (menu captions), the handlers (day messages, moods, the break
// notice) and the date formatter's name tables (weekdays, months, eras).
QString ShownCharacters()
{
    const char* files[] = {"resources/Unit1.dfm", "app/Unit1.cpp", "platform/DateTimeFormat.cpp",
                           "platform/JapaneseEra.cpp"};
    // "double-quoted, with \\ escapes" or 'single-quoted, with '' for a quote'
    static const QRegularExpression quoted(
        QStringLiteral("\"((?:[^\"\\\\\\n]|\\\\.)*)\"|'((?:[^'\\n]|'')*)'"));
    QString shown;
    for (const char* name : files) {
        QFile f(QDir(SourceDir()).filePath(QLatin1String(name)));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", name);
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = quoted.globalMatch(text); m.hasNext();) {
            const auto match = m.next();
            shown += match.captured(1) + match.captured(2);
        }
    }
    shown += QStringLiteral("0123456789:/ ()");  // the digits and separators of dates and times
    return shown;
}

// The files of an installed face, as the machine's own font configuration finds them.
QStringList InstalledFiles(const QString& family)
{
    QProcess list;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("FONTCONFIG_FILE");
    list.setProcessEnvironment(env);
    list.start("fc-list", {"-f", "%{file}\\n", ":family=" + family});
    if (!list.waitForFinished(60000) || list.exitCode() != 0)
        qFatal("fc-list failed");
    return QString::fromUtf8(list.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// In the child: print the face the label font resolves to.
int PrintResolvedFamily()
{
    int argc = 1;
    char name[] = "fonts";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    InstallFontSubstitutions();
    std::printf("%s\n", qPrintable(QFontInfo(ToQFont(LabelFont())).family()));
    return 0;
}

}  // namespace

class tst_Fonts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { InstallFontSubstitutions(); }

    void everyShownCharacterHasAGlyph()
    {
        const QString shown = ShownCharacters();
        // The tables are there: a few characters each of them must have brought in.
        for (QChar c : QStringLiteral("元困休曜明令♪！･"))
            QVERIFY2(shown.contains(c), qPrintable(QStringLiteral("no text holds %1").arg(c)));

        const QRawFont raw = QRawFont::fromFont(ToQFont(LabelFont()));
        QVERIFY(raw.isValid());
        QString missing;
        for (const char32_t c : shown.toUcs4()) {
            const QString character = QString::fromUcs4(&c, 1);
            if (c >= 0x20 && !raw.supportsCharacter(c) && !missing.contains(character))
                missing += character;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 has no glyph for: %2").arg(raw.familyName(), missing)));
    }

    void resolvesThroughTheSubstitutes_data()
    {
        QTest::addColumn<QStringList>("installed");  // the faces of the font set the child sees
        QTest::addColumn<QString>("family");

        const QString ipaP = "IPAPGothic", vlP = "VL PGothic", noto = "Noto Sans CJK JP", ipa = "IPAGothic";
        QTest::newRow("the proportional gothic face first") << QStringList{ipa, noto, vlP, ipaP} << ipaP;
        QTest::newRow("without it, VL PGothic") << QStringList{ipa, noto, vlP} << vlP;
        QTest::newRow("without both, Noto Sans CJK JP") << QStringList{ipa, noto} << noto;
        QTest::newRow("the fixed-width IPAGothic last") << QStringList{ipa} << ipa;
        QTest::newRow("IPAPGothic before IPAGothic") << QStringList{ipa, ipaP} << ipaP;
    }

    // Each row starts a child that sees a font set of its own: DejaVu Sans, which a face
    // without substitutes would fall to, and the row's faces, taken from the files installed.
    void resolvesThroughTheSubstitutes()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, family);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QDir fonts(dir.filePath("fonts"));
        QVERIFY(fonts.mkpath("."));
        for (const QString& face : installed + QStringList{"DejaVu Sans"}) {
            const QStringList files = InstalledFiles(face);
            if (files.isEmpty())
                QSKIP(qPrintable(face + " is not installed"));
            for (const QString& file : files)
                QVERIFY(QFile::link(file, fonts.filePath(QString::number(fonts.count()) + "-" + QFileInfo(file).fileName())));
        }
        QFile conf(dir.filePath("fonts.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"fonts.dtd\"><fontconfig>"
                                  "<dir>%1</dir><cachedir>%2</cachedir></fontconfig>")
                       .arg(fonts.path(), dir.filePath("cache"))
                       .toUtf8());
        conf.close();

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("FONTCONFIG_FILE", conf.fileName());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--print-family"});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), family);
    }
};

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--print-family") == 0)
        return PrintResolvedFamily();
    QApplication app(argc, argv);
    tst_Fonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Fonts.moc"

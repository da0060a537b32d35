// The main window's commands with a fixed clock: each mood's picture, date line and colour,
// what a failed picture load leaves behind, the date line at midnight, and the day message.
// A mood is chosen by its caption, as the menu offers it; adding a mood adds its rows here.
#include <QFile>
#include <QMessageBox>
#include <QTest>

#include <memory>
#include <optional>

#include "SysUtils.h"
#include "TApplication.h"
#include "TFormatSettings.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WidgetSupport.h"
#include "platform/bitmap_fixtures.h"

// The data tables below hold TDateTime columns, and Qt Test stores and fetches column values
// through the metatype system, so the type is declared to it before the first table.
Q_DECLARE_METATYPE(TDateTime)

namespace {

// The smallest valid picture of a given size: a 24-bit bitmap, bottom-up, all white.
QByteArray Bitmap(int width, int height)
{
    return QByteArray::fromStdString(bmp::solid(width, height, 0xFFFFFF));
}

// The pictures the program's moods load, as the build found them in its code.
const QStringList Pictures = QString(PORUKARI_PICTURES).split(',');

// Each picture has a size of its own, so the size shown tells which file was loaded.
QSize PictureSize(const QString& name)
{
    // The first listed picture is 101 by 51, the third 103 by 53, so no two listed places share a
    // size. An unlisted name has index -1 and gives 100 by 50, which no listed picture has.
    const int n = int(Pictures.indexOf(name)) + 1;  // 0 for a name the program does not load
    return {100 + n, 50 + n};
}

constexpr TColor black = clBlack, red = clRed;

}  // namespace

// Qt Test runs init and cleanup around every row of a table, not just around every function, so
// each row gets a new form, whole pictures and default formats. The clock, the tick source and the
// temporary directory last for the whole run.
class tst_Moods : public QObject {
    Q_OBJECT

    TempDir dir_;
    // Optional because it is entered and left once per row. It is declared after dir_, so the old
    // current directory is back before the temporary one is removed.
    std::optional<ScopedCurrentDir> inDir_;
    // In place as soon as the test object exists, hence before any form is created: a timer made
    // with the form takes a manual FakeTicks, and Tick() drives the one made last.
    const ScopedFakeTicks ticks_;
    std::unique_ptr<ScopedNow> clock_;

    // The clock is set first, so whatever the form reads from Now() while it is being created is
    // already the test's moment. dayMessage depends on this order.
    void createForm(const TDateTime& at)
    {
        clock_->Set(at);
        Application->CreateForm(Form1);
        QVERIFY(Form1);
    }

    // Chooses the menu item of that caption, as the menu offers it.
    void chooseMood(const QString& caption)
    {
        // Captions must match exactly, and the first match ends the search, so one call clicks one
        // item. The failure below is reached only when no caption matched.
        for (TMenuItem* item : Form1->PopupMenu1->Items()) {
            if (QString::fromStdString(item->Caption()) == caption) {
                item->Click();
                return;
            }
        }
        QFAIL(qPrintable("the menu has no item " + caption));
    }

    QSize imageSize() const { return {Form1->Image1->Width(), Form1->Image1->Height()}; }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.IsValid());
        // This date is only a starting value: every test goes through createForm, which moves the
        // clock before it makes the form.
        clock_ = std::make_unique<ScopedNow>(TDateTime::FromParts(1996, 5, 12));
    }

    void init()
    {
        // Every test starts in a directory holding the moods' pictures, with default settings.
        inDir_.emplace(dir_.Path());
        QVERIFY(inDir_->Entered());
        // Written again for every row, because tests remove, empty or replace these files and the
        // next row needs them whole.
        for (const QString& name : Pictures)
            QVERIFY(dir_.Write(name, Bitmap(PictureSize(name).width(), PictureSize(name).height())));
        // Undoes the DateSeparator that a row of moodByDate may have left in the global settings.
        FormatSettings = TFormatSettings::Defaults();
    }

    void cleanup()
    {
        // Runs after failed rows too, and deleting a null form does nothing. Clearing the pointer
        // lets the check in createForm tell a newly made form from a stale one.
        delete Form1;
        Form1 = nullptr;
        inDir_.reset();
    }

    void cleanupTestCase() { clock_.reset(); }

    void moodByDate_data()
    {
        QTest::addColumn<QString>("mood");  // the item's caption
        QTest::addColumn<TDateTime>("at");
        QTest::addColumn<QString>("dateSeparator");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TColor>("colour");
        QTest::addColumn<QString>("picture");

        // One Sunday and one Monday show the colour rule: red on Sunday, black otherwise. Two
        // moods depart from it, K5 being black even on Sunday and K6 red even on Monday.
        const auto sunday = TDateTime::FromParts(1996, 5, 12, 15, 30, 0);
        const auto monday = TDateTime::FromParts(2025, 3, 3, 9, 0, 0);
        QTest::newRow("K1 on a Sunday") << "元気！！" << sunday << "/" << "05/12 (日)" << red << "2.bmp";
        QTest::newRow("K2 on a Sunday") << "困った･･･" << sunday << "/" << "5/12/96" << red << "3.bmp";
        QTest::newRow("K3 on a Sunday") << "あうっ！" << sunday << "/" << " May  12" << red << "1.bmp";
        QTest::newRow("K4 on a Sunday") << "むかっ！" << sunday << "/" << "  日曜日" << red << "4.bmp";
        // The year is counted within the Japanese era: 平成 1 is 1989, so 1996 - 1988 = 8, shown
        // with two digits as 08. In the same way 令和 1 is 2019, and 2025 gives 07.
        QTest::newRow("K5 on a Sunday is black") << "ぐぅ･･･" << sunday << "/" << "平成 08年" << black << "5.bmp";
        QTest::newRow("K6 on a Sunday") << "ルン♪" << sunday << "/" << " 休憩中。" << red << "6.bmp";
        QTest::newRow("K1 on a Monday") << "元気！！" << monday << "/" << "03/03 (月)" << black << "2.bmp";
        QTest::newRow("K2 on a Monday") << "困った･･･" << monday << "/" << "3/3/25" << black << "3.bmp";
        QTest::newRow("K3 on a Monday") << "あうっ！" << monday << "/" << " Mar  3" << black << "1.bmp";
        QTest::newRow("K4 on a Monday") << "むかっ！" << monday << "/" << "  月曜日" << black << "4.bmp";
        QTest::newRow("K5 in the era 令和") << "ぐぅ･･･" << monday << "/" << "令和 07年" << black << "5.bmp";
        QTest::newRow("K6 on a Monday is red") << "ルン♪" << monday << "/" << " 休憩中。" << red << "6.bmp";
        QTest::newRow("Saturday just before midnight is black")
            << "元気！！" << TDateTime::FromParts(1996, 5, 11, 23, 59, 59, 999) << "/" << "05/11 (土)" << black << "2.bmp";
        QTest::newRow("Sunday from its first millisecond is red")
            << "元気！！" << TDateTime::FromParts(1996, 5, 12) << "/" << "05/12 (日)" << red << "2.bmp";
        // The slash in the expected dates is the DateSeparator setting, not a fixed character;
        // both moods that print a numeric date must follow it.
        QTest::newRow("separator dash in K1") << "元気！！" << sunday << "-" << "05-12 (日)" << red << "2.bmp";
        QTest::newRow("separator dash in the short date")
            << "困った･･･" << sunday << "-" << "5-12-96" << red << "3.bmp";
    }

    void moodByDate()
    {
        QFETCH(QString, mood);
        QFETCH(TDateTime, at);
        QFETCH(QString, dateSeparator);
        QFETCH(QString, text);
        QFETCH(TColor, colour);
        QFETCH(QString, picture);

        FormatSettings.DateSeparator = dateSeparator.toStdString();
        createForm(at);
        // Must exist before the mood is chosen: an error box opens and is closed within that call,
        // and its count is compared straight afterwards. Zero boxes means that the load raised no
        // error.
        ErrorBoxCloser closer;
        chooseMood(mood);

        QCOMPARE(QString::fromStdString(Form1->Label1->Caption()), text);
        QCOMPARE(Form1->Label1->Font()->Color(), colour);
        QCOMPARE(imageSize(), PictureSize(picture));
        QCOMPARE(closer.boxes.size(), size_t(0));
        // The picture area keeps its corner and no other component moves.
        QCOMPARE(QPoint(Form1->Image1->Left(), Form1->Image1->Top()), QPoint(4, 4));
        QCOMPARE(QPoint(Form1->Label1->Left(), Form1->Label1->Top()), QPoint(144, 12));
        QCOMPARE(QPoint(Form1->Label2->Left(), Form1->Label2->Top()), QPoint(136, 64));
    }

    // The rows pin the order of steps within a mood: what is done before the picture loads stays
    // done when the load fails, and what comes after it does not happen.
    void failedLoad_data()
    {
        QTest::addColumn<QString>("first");    // the mood chosen while all pictures are good
        QTest::addColumn<QString>("shown");    // its picture, which stays
        QTest::addColumn<QString>("second");   // the mood whose picture is then spoilt
        QTest::addColumn<QString>("file");     // its picture
        QTest::addColumn<QByteArray>("bytes"); // what the file then holds; empty: removed
        QTest::addColumn<QString>("text");     // the date line afterwards
        QTest::addColumn<TColor>("colour");
        QTest::addColumn<QString>("message");

        // The colour has changed to K2's Sunday red while the text is still K5's, so K2 sets its
        // colour before the load and its text after it.
        QTest::newRow("3.bmp missing: the old text turns red")
            << "ぐぅ･･･" << "5.bmp" << "困った･･･" << "3.bmp" << QByteArray() << "平成 08年" << red
            << "ファイル 3.bmp は開けません。";
        // K6 differs from the other two rows: its text is already set when the load fails, so the
        // new notice shows beside the old picture.
        QTest::newRow("6.bmp broken: the break notice stays")
            << "元気！！" << "2.bmp" << "ルン♪" << "6.bmp" << QByteArray("BA not a bitmap at all") << " 休憩中。" << red
            << "ビットマップイメージが不正です。";
        // Offset 14 follows the bitmap's 14-byte file header and is the low byte of the next
        // header's size; 0x7c makes it 124. K5's black is set before the load, while K1's text
        // remains.
        QTest::newRow("5.bmp with a large header: black, old text")
            << "元気！！" << "2.bmp" << "ぐぅ･･･" << "5.bmp" << Bitmap(3, 3).replace(14, 1, "\x7c") << "05/12 (日)"
            << black
            << "ビットマップイメージが不正です。";
    }

    void failedLoad()
    {
        QFETCH(QString, first);
        QFETCH(QString, shown);
        QFETCH(QString, second);
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(TColor, colour);
        QFETCH(QString, message);

        createForm(TDateTime::FromParts(1996, 5, 12, 15, 30, 0));  // a Sunday, the 12th
        ErrorBoxCloser closer;
        chooseMood(first);
        QCOMPARE(closer.boxes.size(), size_t(0));
        // The bare name is found because init made dir_ the current directory. Empty bytes stand
        // for removal here, so a file that exists but is empty has its own test,
        // emptyPictureKeepsTheArea.
        if (bytes.isEmpty())
            QVERIFY(QFile::remove(file));
        else
            QVERIFY(dir_.Write(file, bytes));

        chooseMood(second);
        QCOMPARE(QString::fromStdString(Form1->Label1->Caption()), text);
        QCOMPARE(Form1->Label1->Font()->Color(), colour);
        QCOMPARE(imageSize(), PictureSize(shown));
        QCOMPARE(closer.boxes.size(), size_t(1));
        QCOMPARE(closer.boxes[0].text, message);
        // The box carries the application's title, which is the day message for the 12th, as in
        // dayMessage.
        QCOMPARE(closer.boxes[0].caption, QString("のんびりしたいね"));
        QCOMPARE(closer.boxes[0].icon, QMessageBox::Critical);

        // The program goes on: the clock still ticks.
        clock_->Set(TDateTime::FromParts(1996, 5, 12, 15, 30, 1));
        Tick();
        // The time is shown on a twelve-hour clock: 15:30:01 becomes 3:30:01 pm.
        QCOMPARE(QString::fromStdString(Form1->Label2->Caption()), QString("3:30:01 pm"));
    }

    void sameMoodTwiceReloadsThePicture()
    {
        createForm(TDateTime::FromParts(2025, 3, 3, 9, 0, 0));
        chooseMood("元気！！");
        // 30 by 20 is smaller than any size PictureSize gives, so seeing it proves that the second
        // choice read the file again.
        QVERIFY(dir_.Write("2.bmp", Bitmap(30, 20)));
        chooseMood("元気！！");
        QCOMPARE(imageSize(), QSize(30, 20));
        QCOMPARE(QString::fromStdString(Form1->Label1->Caption()), QString("03/03 (月)"));
    }

    // An empty file is not an error, unlike a missing or broken one: no box shows, the area keeps
    // the size of the picture before, and the mood goes on to set its text.
    void emptyPictureKeepsTheArea()
    {
        createForm(TDateTime::FromParts(2025, 3, 3, 9, 0, 0));
        chooseMood("元気！！");
        QVERIFY(dir_.Write("3.bmp", QByteArray()));
        ErrorBoxCloser closer;
        chooseMood("困った･･･");
        QCOMPARE(closer.boxes.size(), size_t(0));
        QCOMPARE(imageSize(), PictureSize("2.bmp"));
        QCOMPARE(QString::fromStdString(Form1->Label1->Caption()), QString("3/3/25"));
    }

    void dateLineAtMidnight_data()
    {
        QTest::addColumn<QString>("mood");  // the item's caption; empty: none chosen
        QTest::addColumn<TDateTime>("chosenAt");
        QTest::addColumn<TDateTime>("tickAt");
        QTest::addColumn<QString>("text");
        QTest::addColumn<TColor>("colour");

        const auto saturdayNight = TDateTime::FromParts(1996, 5, 11, 23, 59, 58);
        const auto sundayMidnight = TDateTime::FromParts(1996, 5, 12);
        QTest::newRow("K1 turns to Sunday in red")
            << "元気！！" << saturdayNight << sundayMidnight << "05/12 (日)" << red;
        QTest::newRow("K4 turns to Monday in black")
            << "むかっ！" << TDateTime::FromParts(1996, 5, 12, 23, 59, 59) << TDateTime::FromParts(1996, 5, 13)
            << "  月曜日" << black;
        QTest::newRow("K5 turns over the era year on New Year's Day")
            << "ぐぅ･･･" << TDateTime::FromParts(2019, 12, 31, 23, 59, 59) << TDateTime::FromParts(2020, 1, 1)
            << "令和 02年" << black;
        // Any change of day counts, not only a step forward: 2 March 2025 is a Sunday, so the line
        // also turns red.
        QTest::newRow("K2 follows the clock set back a day")
            << "困った･･･" << TDateTime::FromParts(2025, 3, 3, 9, 0, 0) << TDateTime::FromParts(2025, 3, 2, 9, 0, 0)
            << "3/2/25" << red;
        QTest::newRow("the same day changes nothing")
            << "元気！！" << saturdayNight << TDateTime::FromParts(1996, 5, 11, 23, 59, 59) << "05/11 (土)" << black;
        QTest::newRow("after a break the notice stays")
            << "ルン♪" << saturdayNight << sundayMidnight << " 休憩中。" << red;
        QTest::newRow("before any mood the date line stays empty")
            << "" << saturdayNight << sundayMidnight << "" << black;
    }

    void dateLineAtMidnight()
    {
        QFETCH(QString, mood);
        QFETCH(TDateTime, chosenAt);
        QFETCH(TDateTime, tickAt);
        QFETCH(QString, text);
        QFETCH(TColor, colour);

        createForm(chosenAt);
        if (!mood.isEmpty())
            chooseMood(mood);
        // Taken after the mood is chosen and before 2.bmp shrinks to 7 by 7. The tick may renew
        // the text and colour but must leave the picture alone; with K1, whose picture this is, a
        // reload would give 7 by 7.
        const QSize picture = imageSize();
        QVERIFY(dir_.Write("2.bmp", Bitmap(7, 7)));  // a reload would show
        clock_->Set(tickAt);
        Tick();
        QCOMPARE(QString::fromStdString(Form1->Label1->Caption()), text);
        QCOMPARE(Form1->Label1->Font()->Color(), colour);
        QCOMPARE(imageSize(), picture);
    }

    void dayMessage_data()
    {
        QTest::addColumn<TDateTime>("startedAt");
        QTest::addColumn<QString>("title");

        QTest::newRow("the 1st") << TDateTime::FromParts(2026, 12, 1, 8, 0, 0) << "今月もガンバロ♪";
        QTest::newRow("the 31st") << TDateTime::FromParts(2026, 12, 31, 8, 0, 0) << "今月も終わりっっ♪";
        // The last day of a 28-day month has a message of its own rather than the one for the
        // 31st, so the day's number decides, not the month's end.
        QTest::newRow("28 February") << TDateTime::FromParts(2026, 2, 28, 8, 0, 0) << "銀行、行かなきゃ。";
        QTest::newRow("29 February") << TDateTime::FromParts(2024, 2, 29, 8, 0, 0) << "御飯食べてる？";
        QTest::newRow("the 12th just before midnight")
            << TDateTime::FromParts(2026, 12, 12, 23, 59, 0) << "のんびりしたいね";
    }

    void dayMessage()
    {
        QFETCH(TDateTime, startedAt);
        QFETCH(QString, title);

        // The title is global and outlives each form, so it is first set to something no row
        // expects; the comparison then shows that creating the form changed it.
        Application->SetTitle("ポルカリ");
        createForm(startedAt);
        QCOMPARE(QString::fromStdString(Application->Title()), title);

        // Chosen once: the next day, still running, the title is the same.
        clock_->Set(TDateTime::FromParts(2026, 12, 13, 0, 0, 30));
        Tick();
        QCOMPARE(QString::fromStdString(Application->Title()), title);
    }
};


// Supplies main() with the application object. The moc code is included after it because a class
// with Q_OBJECT is defined in this .cpp rather than in a header.
QTEST_MAIN(tst_Moods)
#include "tst_Moods.moc"

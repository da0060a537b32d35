// Where the program's window first shows on desktops of several screens, and on a scaled one:
// which screen it centres on and that the layout stays in device-independent pixels. The
// arithmetic of placement has its own table (tst_FormPlacement); what is left here depends on
// the screens Qt takes once, at start, so each row runs the window in a child process of this
// test with its own screen layout (Qt's offscreen platform reads it from a file) and reads back
// the window's place and size.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstring>

#include "TApplication.h"
#include "TestSupport.h"
#include "Unit1.h"
#include "WidgetSupport.h"

namespace {

// In the child: build and show the window, then print "x y width height" of its frame in
// device-independent pixels, the places of the picture and the two labels, and the labels'
// heights, empty and with a date and a time.
int ShowWindowAndReport()
{
    const ScopedFakeTicks ticks;  // never ticked: the window shows as it opens
    int argc = 1;
    char name[] = "porukari";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    Application->Initialize(argc, argv);
    Application->CreateForm(Form1);
    Form1->Show();
    QApplication::processEvents();
    const QRect frame = Form1->WindowWidget()->frameGeometry();
    Form1->Label1->ResolveFont();
    Form1->Label2->ResolveFont();
    const int emptyHeights[] = {Form1->Label1->Height(), Form1->Label2->Height()};
    Form1->Label1->SetCaption("05/12 (日)");
    Form1->Label2->SetCaption("3:30:00 pm");
    std::printf("%d %d %d %d %d,%d %d,%d %d,%d high %d,%d %d,%d\n", frame.x(), frame.y(), frame.width(),
                frame.height(), Form1->Image1->Left(), Form1->Image1->Top(), Form1->Label1->Left(),
                Form1->Label1->Top(), Form1->Label2->Left(), Form1->Label2->Top(), emptyHeights[0], emptyHeights[1],
                Form1->Label1->Height(), Form1->Label2->Height());
    std::fflush(stdout);
    delete Form1;
    return 0;
}

struct Screen {
    int x, y, width, height;
};

// Qt's offscreen platform orders the screens by name and takes the first as the primary one:
// the names screen0, screen1 ... keep the list's order.
QByteArray LayoutJson(const QList<Screen>& screens)
{
    QByteArray json = R"({"screens":[)";
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const Screen& s = screens[i];
        json += QStringLiteral(R"(%1{"name":"screen%2","x":%3,"y":%4,"width":%5,"height":%6,)"
                               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1})")
                    .arg(i ? "," : "")
                    .arg(i)
                    .arg(s.x)
                    .arg(s.y)
                    .arg(s.width)
                    .arg(s.height)
                    .toUtf8();
    }
    return json + "]}";
}

}  // namespace

Q_DECLARE_METATYPE(QList<Screen>)

class tst_Placement : public QObject {
    Q_OBJECT

private slots:
    void firstShow_data()
    {
        QTest::addColumn<QList<Screen>>("screens");  // the first is the primary screen
        QTest::addColumn<QByteArray>("scaleFactor");
        QTest::addColumn<QRect>("frame");

        QTest::newRow("second screen on the left: centred on the primary one")
            << QList<Screen>{{0, 0, 1280, 1024}, {-1920, 0, 1920, 1080}} << QByteArray() << QRect(452, 434, 376, 155);
        QTest::newRow("second screen on the right: not across both")
            << QList<Screen>{{0, 0, 1280, 1024}, {1280, 0, 1920, 1200}} << QByteArray() << QRect(452, 434, 376, 155);
        QTest::newRow("primary screen right of the other: centred on it")
            << QList<Screen>{{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}} << QByteArray() << QRect(2372, 434, 376, 155);
        QTest::newRow("small primary beside a large screen: stays on the primary")
            << QList<Screen>{{0, 0, 300, 120}, {300, 0, 1920, 1080}} << QByteArray() << QRect(0, 0, 376, 155);
        QTest::newRow("scaled twice: the same layout in independent pixels")
            << QList<Screen>{{0, 0, 2560, 2048}} << QByteArray("2") << QRect(452, 434, 376, 155);
    }

    void firstShow()
    {
        QFETCH(QList<Screen>, screens);
        QFETCH(QByteArray, scaleFactor);
        QFETCH(QRect, frame);

        TempDir dir;
        QVERIFY(dir.IsValid());
        QVERIFY(dir.Write("screens.json", LayoutJson(screens)));

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + dir.FilePath("screens.json"));
        env.insert("XDG_CONFIG_HOME", dir.Path());  // no regional settings
        env.insert("XDG_CONFIG_DIRS", dir.Path());
        env.remove("QT_SCALE_FACTOR");
        if (!scaleFactor.isEmpty())
            env.insert("QT_SCALE_FACTOR", QString::fromLatin1(scaleFactor));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {"--show-window"});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);

        int x, y, w, h;
        char controls[64] = {};
        const QByteArray out = child.readAllStandardOutput();
        QCOMPARE(std::sscanf(out.constData(), "%d %d %d %d %63[^\n]", &x, &y, &w, &h, controls), 5);
        QCOMPARE(QRect(x, y, w, h), frame);
        // The labels as high as their fonts' character heights, whatever the screen's scale.
        QCOMPARE(QByteArray(controls), QByteArray("4,4 144,12 136,64 high 48,64 48,64"));
    }
};

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "--show-window") == 0)
        return ShowWindowAndReport();
    QApplication app(argc, argv);
    tst_Placement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Placement.moc"

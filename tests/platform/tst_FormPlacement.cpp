// Where a form's window goes and how large it is, from the screen, the frame, the size limits
// and the outer size asked for: at the first show (the frame as known beforehand, often none)
// and once mapped (the frame as it turned out, the first show's place and outer size kept).
#include <QMarginsF>
#include <QRect>
#include <QSize>
#include <QTest>

#include <climits>

#include "FormPlacement.h"

namespace {

// Built from width and height rather than from the edges: QRect::right() is left + width - 1, so
// going by right and bottom would lose a pixel each way.
TRect Rect(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
QRect Rect(const TRect& r) { return QRect(r.Left, r.Top, r.Width, r.Height); }

// The limits of a form: drags between min and max.
TMinMaxInfo Limits(QSize min, QSize max)
{
    // The largest size goes into both the dragging limit and the maximized size, so the two agree
    // in every row.
    TMinMaxInfo info;
    info.ptMinTrackSize = {min.width(), min.height()};
    info.ptMaxTrackSize = {max.width(), max.height()};
    info.ptMaxSize = {max.width(), max.height()};
    return info;
}

// Given as both the smallest and the largest size, it leaves no choice: 384 x 161 asked for comes
// out as 376 x 155.
const QSize Locked(376, 155);  // the main window's size lock
// A QPoint column cannot be empty, so this value marks the missing place; place() turns it into
// std::nullopt before it calls PlaceForm.
const QPoint Centred(INT_MIN, INT_MIN);  // no place asked for: the centre of the screen

}  // namespace

class tst_FormPlacement : public QObject {
    Q_OBJECT

private slots:
    void place_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QMarginsF>("frame");  // left, top, right, bottom
        QTest::addColumn<QSize>("minSize");
        QTest::addColumn<QSize>("maxSize");
        QTest::addColumn<QSize>("outerSize");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("client");

        const QMarginsF none;
        // Takes 1 + 1 = 2 pixels off the width and 20 + 1 = 21 off the height, so an outer 376 x
        // 155 leaves a client of 374 x 134.
        const QMarginsF titleBar(1, 20, 1, 1);
        // The size is limited first and centred afterwards: (1280 - 376) / 2 = 452 and (1024 -
        // 155) / 2 = 434.5, which becomes 434.
        QTest::newRow("one screen: centred")
            << QRect(0, 0, 1280, 1024) << none << Locked << Locked << QSize(384, 161) << Centred
            << QRect(452, 434, 376, 155) << QRect(452, 434, 376, 155);
        // (1025 - 376) / 2 = 324.5 becomes 324, while (769 - 155) / 2 = 307 is exact.
        QTest::newRow("odd leftovers round down")
            << QRect(0, 0, 1025, 769) << none << Locked << Locked << QSize(384, 161) << Centred
            << QRect(324, 307, 376, 155) << QRect(324, 307, 376, 155);
        QTest::newRow("screen right of the origin: centred on it")
            << QRect(1920, 0, 1280, 1024) << none << Locked << Locked << QSize(384, 161) << Centred
            << QRect(2372, 434, 376, 155) << QRect(2372, 434, 376, 155);
        // The leftover is halved before the screen's origin is added: -1920 + 772 = -1148, and
        // 462.5 becomes 462, so the top is -200 + 462 = 262.
        QTest::newRow("screen left of the origin: centred on it")
            << QRect(-1920, -200, 1920, 1080) << none << Locked << Locked << QSize(384, 161) << Centred
            << QRect(-1148, 262, 376, 155) << QRect(-1148, 262, 376, 155);
        // Centring would give a left of (300 - 376) / 2 = -38 and a negative top, hiding the
        // title; the window then runs off the right and bottom instead.
        QTest::newRow("screen smaller than the window: left and top raised to the screen's")
            << QRect(0, 0, 300, 120) << none << Locked << Locked << QSize(384, 161) << Centred
            << QRect(0, 0, 376, 155) << QRect(0, 0, 376, 155);
        QTest::newRow("small screen away from the origin: raised to its corner")
            << QRect(500, 40, 300, 120) << none << Locked << Locked << QSize(384, 161) << Centred
            << QRect(500, 40, 376, 155) << QRect(500, 40, 376, 155);
        QTest::newRow("frame: the outer size stays, the client is what it leaves")
            << QRect(0, 0, 1280, 1024) << titleBar << Locked << Locked << QSize(384, 161) << Centred
            << QRect(452, 434, 376, 155) << QRect(453, 454, 374, 134);
        // The size loses the sum of both sides, 0.5 + 0.5 = 1 pixel, so the width is 375. Rounding
        // each side up first would take two. The corner rounds by itself: 452.5 becomes 453 and
        // 444.5 becomes 445.
        QTest::newRow("half-pixel frame of a scaled screen: whole pixels, halves up")
            << QRect(0, 0, 1280, 1024) << QMarginsF(0.5, 10.5, 0.5, 0.5) << Locked << Locked << QSize(384, 161)
            << Centred << QRect(452, 434, 376, 155) << QRect(453, 445, 375, 144);
        // The outer size and place of the first row go back in with a frame, and the outer
        // rectangle must not move; only the client shrinks inside it.
        QTest::newRow("once mapped: the first show's place, the frame as it turned out")
            << QRect(0, 0, 1280, 1024) << titleBar << Locked << Locked << QSize(376, 155) << QPoint(452, 434)
            << QRect(452, 434, 376, 155) << QRect(453, 454, 374, 134);
        QTest::newRow("a place asked for is kept, even off the screen")
            << QRect(0, 0, 1280, 1024) << titleBar << Locked << Locked << QSize(384, 161) << QPoint(1500, -30)
            << QRect(1500, -30, 376, 155) << QRect(1501, -10, 374, 134);
        QTest::newRow("within free limits the size asked for stays")
            << QRect(0, 0, 1280, 1024) << titleBar << QSize(112, 27) << QSize(1280, 1024) << QSize(384, 161)
            << QPoint(283, 577) << QRect(283, 577, 384, 161) << QRect(284, 597, 382, 140);
        // Centring uses the raised size, not the one asked for: (1280 - 112) / 2 = 584.
        QTest::newRow("below the smallest size: raised to it")
            << QRect(0, 0, 1280, 1024) << none << QSize(112, 27) << QSize(1280, 1024) << QSize(50, 10) << Centred
            << QRect(584, 498, 112, 27) << QRect(584, 498, 112, 27);
        QTest::newRow("above the largest size: lowered to it")
            << QRect(0, 0, 1280, 1024) << none << QSize(112, 27) << QSize(640, 480) << QSize(2000, 2000) << Centred
            << QRect(320, 272, 640, 480) << QRect(320, 272, 640, 480);
        // The client's floor wins over the largest outer size. 10 - 5 - 5 = 0 is raised to 1, so
        // the outer width grows back to 1 + 10 = 11, and the height to 1 + 35 = 36, both past the
        // limit of 10.
        QTest::newRow("a frame larger than the limits still leaves a client of 1 x 1")
            << QRect(0, 0, 1280, 1024) << QMarginsF(5, 30, 5, 5) << QSize(10, 10) << QSize(10, 10)
            << QSize(384, 161) << QPoint(0, 0) << QRect(0, 0, 11, 36) << QRect(5, 30, 1, 1);
    }

    void place()
    {
        QFETCH(QRect, screen);
        QFETCH(QMarginsF, frame);
        QFETCH(QSize, minSize);
        QFETCH(QSize, maxSize);
        QFETCH(QSize, outerSize);
        QFETCH(QPoint, at);
        QFETCH(QRect, outer);
        QFETCH(QRect, client);

        const FrameMargins margins{frame.left(), frame.top(), frame.right(), frame.bottom()};
        // With a place given, PlaceForm keeps it as it is; without one it centres.
        const std::optional<TPoint> place = at == Centred ? std::nullopt : std::optional(TPoint{at.x(), at.y()});
        const FormPlacement p = PlaceForm(Rect(screen), margins, Limits(minSize, maxSize),
                                          {outerSize.width(), outerSize.height()}, place);
        QCOMPARE(Rect(p.Outer), outer);
        QCOMPARE(Rect(p.Client), client);
        // The window's size hints are the limits less the frame; the client lies within them.
        const ClientLimits hints = ClientLimitsFor(margins, Limits(minSize, maxSize));
        // Compared as QSize so that a failure prints both sizes.
        QCOMPARE(QSize(p.Limits.Min.x, p.Limits.Min.y), QSize(hints.Min.x, hints.Min.y));
        QCOMPARE(QSize(p.Limits.Max.x, p.Limits.Max.y), QSize(hints.Max.x, hints.Max.y));
        // The expected client stands in for the computed one, as the comparison above has shown
        // them equal. With a locked size both bounds coincide, so this asks for an exact match.
        QVERIFY(client.width() >= hints.Min.x && client.width() <= hints.Max.x);
        QVERIFY(client.height() >= hints.Min.y && client.height() <= hints.Max.y);
    }

    void clientLimits_data()
    {
        QTest::addColumn<QMarginsF>("frame");
        QTest::addColumn<QSize>("minSize");
        QTest::addColumn<QSize>("maxSize");
        QTest::addColumn<QSize>("minClient");
        QTest::addColumn<QSize>("maxClient");

        QTest::newRow("no frame: the limits themselves")
            << QMarginsF() << Locked << Locked << Locked << Locked;
        // 1 + 1 comes off each width and 20 + 1 off each height: 27 - 21 = 6 and 1024 - 21 = 1003.
        QTest::newRow("the frame comes off both")
            << QMarginsF(1, 20, 1, 1) << QSize(112, 27) << QSize(1280, 1024) << QSize(110, 6) << QSize(1278, 1003);
        // Smallest and largest are raised separately: 5 - 8 = -3 and 8 - 8 = 0 both become 1, so
        // the smallest does not pass the largest.
        QTest::newRow("never below 1 x 1")
            << QMarginsF(4, 30, 4, 4) << QSize(5, 20) << QSize(8, 34) << QSize(1, 1) << QSize(1, 1);
        QTest::newRow("a half-pixel frame on each side makes one pixel")
            << QMarginsF(0.5, 0.5, 0.5, 0.5) << Locked << Locked << QSize(375, 154) << QSize(375, 154);
    }

    void clientLimits()
    {
        QFETCH(QMarginsF, frame);
        QFETCH(QSize, minSize);
        QFETCH(QSize, maxSize);
        QFETCH(QSize, minClient);
        QFETCH(QSize, maxClient);

        const ClientLimits hints =
            ClientLimitsFor({frame.left(), frame.top(), frame.right(), frame.bottom()}, Limits(minSize, maxSize));
        QCOMPARE(QSize(hints.Min.x, hints.Min.y), minClient);
        QCOMPARE(QSize(hints.Max.x, hints.Max.y), maxClient);
    }
};

// No application object is made, as the placement is plain arithmetic on values and needs no
// screen or window.
QTEST_APPLESS_MAIN(tst_FormPlacement)
#include "tst_FormPlacement.moc"

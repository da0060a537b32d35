// The label on a shown form: it sizes itself to its text from a fixed left and top, measures
// an empty text as one blank, does nothing at all for the text it already shows, repaints for
// a new font colour, paints its own white over its line and only ink below it, shows control
// characters as nothing, and draws exactly the pixels of its text
// drawn whole (thickened, for a bold made by hand) while it repaints only the characters that
// changed.
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

#include "TApplication.h"
#include "TForm.h"
#include "TLabel.h"
#include "TestSupport.h"
#include "WidgetSupport.h"

Q_DECLARE_METATYPE(TColor)

namespace {

// The two label fonts of the main window: the date line and the bold clock line.
void SetLineFont(TLabel* label, int height, bool bold)
{
    label->Font()->SetName("ＭＳ Ｐゴシック");
    label->Font()->SetHeight(height);
    label->Font()->SetBold(bold);
    label->Font()->SetColor(clBlack);
}

// The label drawn on its own into a picture first filled with green (or another ground):
// whatever the label does not paint stays green.
QImage Rendered(QWidget* w, QColor ground = Qt::green)
{
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(ground);
    w->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

int CountPixels(const QImage& image, const std::function<bool(QColor)>& matches)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += matches(image.pixelColor(x, y)) ? 1 : 0;
    return n;
}

// The text as a widget draws it whole with Qt's own text drawing, in the label's font, black
// on white. For a face made bold by hand the label's font is the regular face with the bold's
// wider advances, so this is the regular ink at the places of the bold characters.
QImage DrawnWhole(const QWidget* w, const QString& text)
{
    QLabel label(text);
    label.setTextFormat(Qt::PlainText);
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setMargin(0);
    label.setIndent(0);
    label.setAutoFillBackground(true);
    QPalette p = label.palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(p);
    label.setFont(w->font());
    label.resize(w->size());
    return Rendered(&label);
}

// A pixel at least half covered by black ink on white.
bool Inked(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// Ink made bold by thickening the regular ink: it covers every pixel the regular ink fills,
// nearly every stroke reaches about the emboldening further to the right, and so the text's
// ink is wider by about as much on the right (and by a quarter of it up and down), to within
// a pixel or so of antialiasing.
void VerifyThickened(const QImage& bold, const QImage& regular, qreal emboldening)
{
    QCOMPARE(bold.size(), regular.size());
    int uncovered = 0, strokes = 0, thickened = 0;
    QRect boldInk, regularInk;
    for (int y = 0; y < regular.height(); ++y) {
        for (int x = 0; x < regular.width(); ++x) {
            if (Inked(bold, x, y))
                boldInk |= QRect(x, y, 1, 1);
            if (qGray(regular.pixel(x, y)) < 64 && !Inked(bold, x, y))
                ++uncovered;
        }
        // Each run of regular ink on the row, and how far the bold ink from its start reaches.
        for (int x = 0; x < regular.width(); ++x) {
            if (!Inked(regular, x, y))
                continue;
            const int start = x;
            while (x + 1 < regular.width() && Inked(regular, x + 1, y))
                ++x;
            regularInk |= QRect(start, y, x - start + 1, 1);
            int reach = start;
            while (reach + 1 < bold.width() && Inked(bold, reach + 1, y))
                ++reach;
            ++strokes;
            if (Inked(bold, start, y) && reach - x >= emboldening - 1)
                ++thickened;
        }
    }
    QCOMPARE(boldInk.isEmpty(), regularInk.isEmpty());
    if (regularInk.isEmpty())
        return;
    QVERIFY2(uncovered == 0, qPrintable(QString("%1 pixels of regular ink left blank").arg(uncovered)));
    QVERIFY2(thickened >= strokes * 9 / 10, qPrintable(QString("%1 of %2 strokes thickened").arg(thickened).arg(strokes)));
    const QString extents = QString("bold ink %1 to %2, %3 to %4 down; regular %5 to %6, %7 to %8; emboldening %9")
                                .arg(boldInk.left()).arg(boldInk.right()).arg(boldInk.top()).arg(boldInk.bottom())
                                .arg(regularInk.left()).arg(regularInk.right()).arg(regularInk.top()).arg(regularInk.bottom())
                                .arg(emboldening);
    QVERIFY2(qAbs(boldInk.left() - regularInk.left()) <= 1, qPrintable(extents));
    QVERIFY2(qAbs(boldInk.right() - regularInk.right() - emboldening) <= 1.5, qPrintable(extents));
    QVERIFY2(qAbs(regularInk.top() - boldInk.top() - emboldening / 4) <= 1.5, qPrintable(extents));
    QVERIFY2(qAbs(boldInk.bottom() - regularInk.bottom() - emboldening / 4) <= 1.5, qPrintable(extents));
}

// What the label shows for a text on the form's white: exactly Qt's own drawing of it whole,
// or, for a face made bold by hand (an emboldening above 0), that drawing thickened.
void VerifyDrawsText(QWidget* w, const QString& text, qreal emboldening)
{
    if (emboldening <= 0)
        QCOMPARE(Rendered(w, Qt::white), DrawnWhole(w, text));
    else
        VerifyThickened(Rendered(w, Qt::white), DrawnWhole(w, text), emboldening);
}

}  // namespace

class tst_TLabel : public QObject {
    Q_OBJECT

    TempDir config_;
    std::unique_ptr<TForm> form_;
    TLabel* label_ = nullptr;
    TLabel* sentinel_ = nullptr;  // far from the label: its repaint shows the window has caught up

    // Waits until every repaint that is due has been painted: the window paints all that is
    // waiting at once, so once the sentinel has painted, nothing for the label is pending.
    void settle()
    {
        EventCounter sentinelPaints(sentinel_->Widget());
        sentinel_->Widget()->update();
        QTRY_VERIFY(sentinelPaints.count > 0);
    }

private slots:
    void initTestCase()
    {
        StartWithDefaultSettings(config_);  // fonts as the program has them
    }

    void init()
    {
        form_ = std::make_unique<TForm>(nullptr);
        form_->SetProperty("Width", "600");
        form_->SetProperty("Height", "300");
        label_ = new TLabel(form_.get());
        label_->SetBounds(144, 12, 0, 0);
        sentinel_ = new TLabel(form_.get());
        sentinel_->SetBounds(10, 250, 0, 0);
        sentinel_->SetCaption("x");
        form_->Show();
        QVERIFY(QTest::qWaitForWindowExposed(form_->WindowWidget()));
    }

    void cleanup()
    {
        form_.reset();
        label_ = sentinel_ = nullptr;
    }

    void sizesToText_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("widthChange");  // the sign of after's width less before's

        QTest::newRow("clock widens at ten o'clock") << 64 << true << "9:59:59 am" << "10:00:00 am" << 1;
        QTest::newRow("clock narrows at one o'clock") << 64 << true << "12:59:59 pm" << "1:00:00 pm" << -1;
        QTest::newRow("date line grows to the right") << 48 << false << "05/12 (日)" << "05/12 (日) !" << 1;
        QTest::newRow("date line shrinks") << 48 << false << "平成 08年" << "  日曜日" << -1;
        QTest::newRow("empty date line is one blank wide") << 48 << false << "" << " " << 0;
        QTest::newRow("empty clock line is one blank wide") << 64 << true << "" << " " << 0;
        QTest::newRow("emptied clock line is narrower") << 64 << true << "12:00:00 am" << "" << -1;
    }

    void sizesToText()
    {
        QFETCH(int, fontHeight);
        QFETCH(bool, bold);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, widthChange);

        SetLineFont(label_, fontHeight, bold);
        label_->SetCaption(before.toStdString());
        const int widthBefore = label_->Width();
        const int height = label_->Height();
        label_->SetCaption(after.toStdString());

        QCOMPARE(QPoint(label_->Left(), label_->Top()), QPoint(144, 12));
        QCOMPARE(label_->Height(), height);
        QVERIFY(label_->Width() > 0);
        QCOMPARE(label_->Width() > widthBefore, widthChange > 0);
        QCOMPARE(label_->Width() < widthBefore, widthChange < 0);
        // As wide as the text in the font the label draws with, and as high as its characters.
        const QFontMetrics metrics(label_->Widget()->font());
        QCOMPARE(label_->Width(), metrics.horizontalAdvance(after.isEmpty() ? QString(" ") : after));
        QCOMPARE(label_->Height(), fontHeight);
    }

    // The line is the font's character height, whatever the face's ascent and descent add up
    // to: the two lines of the window fit a client area of 128 pixels under the date line.
    void isAsHighAsItsCharacters_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty date line") << 48 << false << "";
        QTest::newRow("date line") << 48 << false << "05/12 (日)";
        QTest::newRow("empty clock line") << 64 << true << "";
        QTest::newRow("clock line") << 64 << true << "12:34:56 pm";
        QTest::newRow("bold date line") << 48 << true << "平成 08年";
        QTest::newRow("regular clock line") << 64 << false << "午後 3:30:00";
        QTest::newRow("a 13-pixel line") << 13 << false << "05/12 (日)";
    }

    void isAsHighAsItsCharacters()
    {
        QFETCH(int, fontHeight);
        QFETCH(bool, bold);
        QFETCH(QString, text);

        SetLineFont(label_, fontHeight, bold);
        label_->SetCaption(text.toStdString());
        label_->ResolveFont();
        QCOMPARE(label_->Height(), fontHeight);
        // The widget is the line and what the face draws below its foot.
        QVERIFY(label_->Widget()->height() >= fontHeight);
        // Its glyphs stand on the face's own baseline, its ascent below the line's top, as a
        // text drawn from the top of a line of that height has them.
        if (!text.isEmpty()) {
            settle();
            QWidget* w = label_->Widget();
            VerifyDrawsText(w, text, bold && w->font().weight() < QFont::Bold ? fontHeight / 24.0 : 0);
        }
    }

    // What a stand-in face draws below the line's foot shows beneath the label, over what lies
    // there, while the label stays as high as its line.
    void inksBelowTheLinesFoot_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("at");  // the character that reaches below the line

        QTest::newRow("parenthesis of the date line") << 48 << false << "12/20 (日)" << 6;
        QTest::newRow("closing parenthesis") << 48 << false << "12/20 (日)" << 8;
        QTest::newRow("p of the bold clock line") << 64 << true << "3:30:01 pm" << 8;
        QTest::newRow("date line at scale 2") << 96 << false << "12/20 (日)" << 6;
        QTest::newRow("bold clock line at scale 2") << 128 << true << "3:30:01 pm" << 8;
    }

    void inksBelowTheLinesFoot()
    {
        QFETCH(int, fontHeight);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(int, at);

        SetLineFont(label_, fontHeight, bold);
        label_->SetCaption(text.toStdString());
        settle();
        QCOMPARE(label_->Height(), fontHeight);
        QWidget* w = label_->Widget();
        const QImage image = Rendered(w, Qt::white);
        const QFontMetrics metrics(w->font());
        const int left = metrics.horizontalAdvance(text.left(at));
        const int right = metrics.horizontalAdvance(text.left(at + 1));
        int below = 0;
        for (int y = fontHeight; y < image.height(); ++y)
            for (int x = std::max(left - 2, 0); x < std::min(right + 2, image.width()); ++x)
                below += Inked(image, x, y) ? 1 : 0;
        QVERIFY2(below > 0, qPrintable(QString("no ink below row %1 from x = %2 to %3").arg(fontHeight).arg(left).arg(right)));
        // The digits end on the line.
        if (text.startsWith("12"))
            for (int y = fontHeight; y < image.height(); ++y)
                for (int x = 0; x < metrics.horizontalAdvance("12"); ++x)
                    QVERIFY2(!Inked(image, x, y), qPrintable(QString("ink at %1, %2").arg(x).arg(y)));
    }

    // A shorter text, or a smaller font, leaves nothing of the old ink beside or below the label.
    void shrinkingLeavesNoInkBehind_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("smallerHeight");
        QTest::addColumn<QString>("after");

        QTest::newRow("shorter text") << 48 << "12/20 (日)" << 48 << "1/2";
        QTest::newRow("emptied") << 48 << "12/20 (日)" << 48 << "";
        QTest::newRow("smaller font") << 96 << "(日)" << 48 << "(日)";
    }

    void shrinkingLeavesNoInkBehind()
    {
        QFETCH(int, fontHeight);
        QFETCH(QString, before);
        QFETCH(int, smallerHeight);
        QFETCH(QString, after);

        // What the window shows, from its backing store: a fresh rendering would not show
        // what a missed repaint left behind.
        QWidget* window = form_->WindowWidget();
        const auto shown = [window] { return window->screen()->grabWindow(window->winId()).toImage(); };
        SetLineFont(label_, fontHeight, false);
        label_->SetCaption(before.toStdString());
        settle();
        QWidget* w = label_->Widget();
        const QRect old = w->geometry();
        const QPoint origin = w->parentWidget()->mapTo(window, QPoint());
        const auto inkedIn = [&](const QImage& image, const QRect& area, const QRect& besides) {
            int n = 0;
            for (int y = area.top(); y <= area.bottom(); ++y)
                for (int x = area.left(); x <= area.right(); ++x)
                    n += !besides.contains(x, y) && Inked(image, origin.x() + x, origin.y() + y) ? 1 : 0;
            return n;
        };
        const QImage first = shown();
        QVERIFY(QRect(QPoint(), first.size()).contains(old.translated(origin)));
        const QRect overhang(old.left(), old.top() + fontHeight, old.width(), old.height() - fontHeight);
        QVERIFY(inkedIn(first, overhang, QRect()) > 0);

        label_->SetCaption(after.toStdString());
        label_->Font()->SetHeight(smallerHeight);
        settle();
        QVERIFY(!w->geometry().contains(old));
        QCOMPARE(inkedIn(shown(), old, w->geometry()), 0);
    }

    void sameTextDoesNothing_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("a clock text") << "3:30:01 pm";
        QTest::newRow("Japanese text") << "05/12 (日)";
        QTest::newRow("empty, as a new label is") << "";
    }

    void sameTextDoesNothing()
    {
        QFETCH(QString, text);

        SetLineFont(label_, 64, true);
        label_->SetCaption(text.toStdString());
        settle();
        // Bounds the label would never give itself: a new measure would undo them.
        label_->SetBounds(144, 12, 500, 10);
        settle();

        EventCounter paints(label_->Widget());
        label_->SetCaption(text.toStdString());
        settle();
        QCOMPARE(paints.count, 0);
        QCOMPARE(QRect(label_->Left(), label_->Top(), label_->Width(), label_->Height()), QRect(144, 12, 500, 10));

        // A different text does both.
        label_->SetCaption((text + "0").toStdString());
        QTRY_VERIFY(paints.count > 0);
        QVERIFY(label_->Width() != 500);
        QVERIFY(label_->Height() != 10);
    }

    void colourChange_data()
    {
        QTest::addColumn<TColor>("from");
        QTest::addColumn<TColor>("to");
        QTest::addColumn<bool>("repaints");

        QTest::newRow("black to red repaints") << clBlack << clRed << true;
        QTest::newRow("red to black repaints") << clRed << clBlack << true;
        QTest::newRow("red again does nothing") << clRed << clRed << false;
        QTest::newRow("black again does nothing") << clBlack << clBlack << false;
    }

    void colourChange()
    {
        QFETCH(TColor, from);
        QFETCH(TColor, to);
        QFETCH(bool, repaints);

        SetLineFont(label_, 48, false);
        label_->Font()->SetColor(from);
        label_->SetCaption("05/12 (日)");
        settle();
        const QRect bounds(label_->Left(), label_->Top(), label_->Width(), label_->Height());

        EventCounter paints(label_->Widget());
        label_->Font()->SetColor(to);
        if (repaints)
            QTRY_VERIFY(paints.count > 0);
        settle();
        if (!repaints)
            QCOMPARE(paints.count, 0);
        QCOMPARE(QRect(label_->Left(), label_->Top(), label_->Width(), label_->Height()), bounds);

        // The text shows in the new colour, and only in it.
        const QImage image = Rendered(label_->Widget());
        const auto reddish = [](QColor c) { return c.red() > 160 && c.green() < 100 && c.blue() < 100; };
        const auto dark = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
        QCOMPARE(CountPixels(image, reddish) > 0, to == clRed);
        QCOMPARE(CountPixels(image, dark) > 0, to == clBlack);
    }

    void opaqueWhiteOverItsLineOnly_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inksBelow");  // the text reaches below the line's foot

        QTest::newRow("date line") << 48 << false << "05/12 (日)" << true;
        QTest::newRow("bold clock line") << 64 << true << "12:00:00 pm" << true;
        QTest::newRow("clock line without descenders") << 64 << true << "12:00:00" << false;
        QTest::newRow("empty label") << 48 << false << "" << false;
        QTest::newRow("date line at scale 2") << 96 << false << "12/20 (日)" << true;
    }

    // Over a picture larger than the labels, the line is the label's white and its ink; the
    // overhang below it is the ink alone, and the picture shows around it.
    void opaqueWhiteOverItsLineOnly()
    {
        QFETCH(int, fontHeight);
        QFETCH(bool, bold);
        QFETCH(QString, text);
        QFETCH(bool, inksBelow);

        SetLineFont(label_, fontHeight, bold);
        label_->SetCaption(text.toStdString());
        const QImage image = Rendered(label_->Widget());
        QCOMPARE(image.width(), label_->Width());
        const int line = label_->Height();
        QVERIFY(image.height() > line);
        const auto green = [](QColor c) { return c == QColor(Qt::green); };
        QCOMPARE(CountPixels(image.copy(0, 0, image.width(), line), green), 0);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        // Black text on it, where there is text.
        const int ink = CountPixels(image, [](QColor c) { return c.lightness() < 100; });
        QCOMPARE(ink > 0, !text.isEmpty());
        // Below the line: the ground, or ink blended into it, which is never lighter than the
        // ground (the white of a painted background is).
        const QImage below = image.copy(0, line, image.width(), image.height() - line);
        QCOMPARE(CountPixels(below, [](QColor c) { return c.red() > 8 || c.blue() > 8; }), 0);
        QCOMPARE(CountPixels(below, [&](QColor c) { return !green(c); }) > 0, inksBelow);
        QCOMPARE(below.pixelColor(below.width() - 1, below.height() - 1), QColor(Qt::green));
    }

    void controlCharactersShowAsNothing_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("shown");  // what the label draws and a screen reader reads

        QTest::newRow("backspace as the separator") << QByteArray() << QByteArray("12\x08" "34\x08" "56") << "123456";
        QTest::newRow("escape and vertical tab") << QByteArray() << QByteArray("\x1b" "1:2\x0b") << "1:2";
        QTest::newRow("NUL inside") << QByteArray() << QByteArray("11\0:22", 6) << "11:22";
        QTest::newRow("DEL and a C1 control") << QByteArray() << QByteArray("1\x7f" "2\xc2\x85" "3") << "123";
        QTest::newRow("a second passes behind a backspace") << QByteArray("1\x08" "2:00") << QByteArray("1\x08" "2:01") << "12:01";
        QTest::newRow("a control character goes") << QByteArray("1\x08" "2:00") << QByteArray("12:00") << "12:00";
        QTest::newRow("a control character comes") << QByteArray("12:00") << QByteArray("1\x08" "2:00") << "12:00";
    }

    // A control character in a caption (from a separator in the settings) is kept in the caption
    // but shows as nothing: the label draws and measures what it would without it, and its
    // accessible name is what it draws.
    void controlCharactersShowAsNothing()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, shown);

        SetLineFont(label_, 64, true);
        SetLineFont(sentinel_, 64, true);
        if (!before.isEmpty())
            label_->SetCaption(before.toStdString());
        label_->SetCaption(after.toStdString());
        sentinel_->SetCaption(shown.toStdString());
        settle();
        QCOMPARE(QByteArray::fromStdString(label_->Caption()), after);
        QCOMPARE(QSize(label_->Width(), label_->Height()), QSize(sentinel_->Width(), sentinel_->Height()));
        QCOMPARE(Rendered(label_->Widget()), Rendered(sentinel_->Widget()));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label_->Widget());
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), shown);
    }

    void textInterfaceReadsTheCharacters_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("shown");

        QTest::newRow("the clock line") << QByteArray() << QByteArray("12:34:56 pm") << "12:34:56 pm";
        QTest::newRow("a second later, patched") << QByteArray("12:34:56 pm") << QByteArray("12:34:57 pm") << "12:34:57 pm";
        QTest::newRow("a date line in Japanese") << QByteArray() << QByteArray("05/12 (日)") << "05/12 (日)";
        QTest::newRow("a control character is not read") << QByteArray() << QByteArray("1\x08" "2:00") << "12:00";
        QTest::newRow("empty") << QByteArray("12:00") << QByteArray() << "";
    }

    // A screen reader reads a label's text through the text interface too, and finds each
    // character's place on the screen there: side by side across the label, its line high.
    void textInterfaceReadsTheCharacters()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, shown);

        SetLineFont(label_, 64, true);
        if (!before.isEmpty())
            label_->SetCaption(before.toStdString());
        label_->SetCaption(after.toStdString());
        settle();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(label_->Widget());
        QVERIFY(accessible);
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), shown.size());
        QCOMPARE(text->text(0, text->characterCount()), shown);
        const QRect line = accessible->rect();
        int left = line.left();
        for (int i = 0; i < shown.size(); ++i) {
            const QRect box = text->characterRect(i);
            QVERIFY2(box.left() >= left - 1 && box.left() <= left + 1, qPrintable(QString::number(i)));
            QVERIFY(box.width() > 0);
            QCOMPARE(box.top(), line.top());
            QCOMPARE(box.height(), line.height());
            QCOMPARE(text->offsetAtPoint(box.center()), i);
            left = box.right() + 1;
        }
        if (!shown.isEmpty())  // an empty label is one blank wide, of no character
            QVERIFY(qAbs(left - (line.right() + 1)) <= 1);
        QCOMPARE(text->characterRect(int(shown.size())), QRect());
    }

    void asksForRepaintOnlyInView_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("asked");

        QTest::newRow("second past the edge") << "12:34:56 pm" << "12:34:57 pm" << false;
        QTest::newRow("minute in view") << "12:34:59 pm" << "12:35:00 pm" << true;
    }

    // The client area's edge just after the tens of the seconds, as in the window as it opens.
    void asksForRepaintOnlyInView()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, asked);

        SetLineFont(label_, 64, true);
        label_->SetCaption(before.toStdString());
        QWidget* w = label_->Widget();
        const QWidget* viewport = w->parentWidget()->parentWidget();
        const int inView = QFontMetrics(w->font()).horizontalAdvance(QStringLiteral("12:34:5"));
        label_->SetBounds(viewport->width() - inView, label_->Top(), label_->Width(), label_->Height());
        settle();
        QVERIFY(!w->visibleRegion().isEmpty());
        QVERIFY(w->visibleRegion().boundingRect().right() < w->width() - 1);
        // What the move set off (the scroll bars, the client area's extent) may still ask for
        // a repaint on a busy machine: wait for a round of events that asks for none.
        {
            EventCounter pending(form_->WindowWidget(), QEvent::UpdateRequest);
            int rounds = 0;
            do {
                pending.count = 0;
                QCoreApplication::sendPostedEvents();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            } while (pending.count > 0 && ++rounds < 100);
            QCOMPARE(pending.count, 0);
        }

        // Each repaint request wakes the program for a pass of the repaint machinery, even
        // when it then paints nothing.
        EventCounter requests(form_->WindowWidget(), QEvent::UpdateRequest);
        EventCounter paints(w);
        label_->SetCaption(after.toStdString());
        QCoreApplication::sendPostedEvents();
        QCOMPARE(requests.count > 0, asked);
        QCOMPARE(paints.count > 0, asked);
    }

    void drawsAsTextDrawnWhole_data()
    {
        QTest::addColumn<int>("fontHeight");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("kept");  // the text's start that stays, and is not repainted

        QTest::newRow("a second passes") << 64 << true << "12:34:56 pm" << "12:34:57 pm" << "12:34:5";
        QTest::newRow("a second passes to a digit met before") << 64 << true << "12:34:51 pm" << "12:34:52 pm" << "12:34:5";
        QTest::newRow("ten seconds pass to digits met before") << 64 << true << "10:34:29 pm" << "10:34:30 pm" << "10:34:";
        QTest::newRow("a minute passes") << 64 << true << "12:34:59" << "12:35:00" << "12:3";
        QTest::newRow("ten o'clock widens") << 64 << true << "9:59:59 am" << "10:00:00 am" << "";
        QTest::newRow("one o'clock narrows") << 64 << true << "12:59:59 pm" << "1:00:00 pm" << "";
        QTest::newRow("marker in front, afternoon") << 64 << true << "午前 11:59:59" << "午後 12:00:00" << "午";
        QTest::newRow("a second passes behind the marker") << 64 << true << "午後 6:00:59" << "午後 6:01:00" << "午後 6:0";
        QTest::newRow("first tick of an empty line") << 64 << true << "" << "0:00:00 am" << "";
        QTest::newRow("date line") << 48 << false << "05/11 (土)" << "05/12 (日)" << "05/1";
        QTest::newRow("date line's first text") << 48 << false << "" << "12/20 (日)" << "";
        QTest::newRow("parentheses move left") << 48 << false << "12/20 (日)" << "1/20 (月)" << "";
        QTest::newRow("p moves right") << 64 << true << "9:59:59 pm" << "10:00:00 pm" << "";
        QTest::newRow("regular clock text") << 48 << false << "23:59:59" << "00:00:00" << "";
    }

    void drawsAsTextDrawnWhole()
    {
        QFETCH(int, fontHeight);
        QFETCH(bool, bold);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);

        SetLineFont(label_, fontHeight, bold);
        QWidget* w = label_->Widget();
        // A face with a bold of its own is drawn as it is; without one, the label draws the
        // regular face (its font's weight) thickened by a 24th of the character height.
        const qreal emboldening = bold && w->font().weight() < QFont::Bold ? fontHeight / 24.0 : 0;
        label_->SetCaption(before.toStdString());
        settle();
        VerifyDrawsText(w, before, emboldening);
        if (QTest::currentTestFailed())
            return;
        // On the form's white, which shows below the line wherever there is no ink.
        const QImage shownBefore = Rendered(w, Qt::white);

        EventCounter paints(w);
        label_->SetCaption(after.toStdString());
        settle();
        const QRegion repainted = paints.painted;
        VerifyDrawsText(w, after, emboldening);
        if (QTest::currentTestFailed())
            return;
        const QImage whole = Rendered(w, Qt::white);
        // What the screen shows: the old picture, with the pixels of a paint of only the
        // repainted area put in that area.
        QImage partial(w->size(), QImage::Format_RGB32);
        partial.fill(Qt::white);
        // (render puts the region's corner at the offset it is given)
        w->render(&partial, repainted.boundingRect().topLeft(), repainted, QWidget::DrawWindowBackground);
        QImage shown(w->size(), QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter(&shown).drawImage(0, 0, shownBefore);
        for (const QRect& r : repainted)
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    shown.setPixel(x, y, partial.pixel(x, y));
        // Out of view (past the client area's edge) nothing is repainted nor needs to be.
        const QRegion hidden = QRegion(w->rect()) - w->visibleRegion();
        QImage inView = whole;
        for (const QRect& r : hidden)
            for (QImage* image : {&shown, &inView}) {
                QPainter p(image);
                p.fillRect(r, Qt::green);
            }
        QCOMPARE(shown, inView);
        QVERIFY(!repainted.isEmpty());
        if (!kept.isEmpty()) {
            // Up to a few pixels of the last kept character's ink, which may reach past its advance.
            const int keptWidth = QFontMetrics(w->font()).horizontalAdvance(kept);
            QVERIFY2(repainted.boundingRect().left() >= keptWidth - 8,
                     qPrintable(QString("repainted from x = %1, kept up to %2").arg(repainted.boundingRect().left()).arg(keptWidth)));
        }
    }
};

QTEST_MAIN(tst_TLabel)
#include "tst_TLabel.moc"

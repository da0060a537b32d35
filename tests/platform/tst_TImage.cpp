// The picture area on a form: the size it takes from each picture with AutoSize, the size it
// keeps for an empty picture or a failed load, and what it shows: the picture at its natural
// size from the top-left corner, and the white window wherever the picture does not reach.
#include <QApplication>
#include <QTest>

#include <string>

#include "TForm.h"
#include "TImage.h"
#include "TestSupport.h"
#include "platform/bitmap_fixtures.h"

namespace {

constexpr QRgb Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF;

// A 2 x 2 picture of 8 bits with a palette of four: red, green on top; blue, white below.
std::string FourColours()
{
    return bmp::file(bmp::header40(2, 2, 8, bmp::RGB, 4), bmp::palette({Red, Green, Blue, White}),
                     bmp::row({2, 3}) + bmp::row({0, 1}));
}

QRect Bounds(const TControl& c) { return {c.Left(), c.Top(), c.Width(), c.Height()}; }

}  // namespace

class tst_TImage : public QObject {
    Q_OBJECT

    // Pictures are loaded by relative names, as the program loads them, from this directory.
    TempDir dir_;
    ScopedCurrentDir inDir_{dir_.Path()};
    std::unique_ptr<TForm> form_;
    TImage* image_ = nullptr;
    TImage* other_ = nullptr;  // another component on the same form, which nothing may move

    // What the form's client area shows at the given client coordinates.
    QRgb ShownAt(int x, int y) const
    {
        return form_->ClientWidget()->grab(QRect(x, y, 1, 1)).toImage().pixel(0, 0) & 0xFFFFFF;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir_.IsValid());
        QVERIFY(inDir_.Entered());
    }

    // The picture area of the main window: at 4, 4, 124 x 124, AutoSize on; and a second area
    // where the date line would be.
    void init()
    {
        form_ = std::make_unique<TForm>(nullptr);
        image_ = new TImage(form_.get());
        image_->SetBounds(4, 4, 124, 124);
        image_->SetAutoSize(true);
        other_ = new TImage(form_.get());
        other_->SetBounds(144, 12, 15, 48);
        form_->WindowWidget()->resize(376, 155);
        form_->WindowWidget()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_->WindowWidget()));
    }

    void cleanup() { form_.reset(); }

    void takesPictureSize_data()
    {
        QTest::addColumn<std::string>("file");
        QTest::addColumn<bool>("autoSize");
        QTest::addColumn<QSize>("size");

        QTest::newRow("smaller picture") << bmp::solid(30, 20, Red) << true << QSize(30, 20);
        QTest::newRow("wider and lower picture") << bmp::solid(200, 3, Red) << true << QSize(200, 3);
        QTest::newRow("one pixel") << bmp::solid(1, 1, Red) << true << QSize(1, 1);
        QTest::newRow("larger than the window") << bmp::solid(500, 400, Red) << true << QSize(500, 400);
        QTest::newRow("empty picture keeps the size") << std::string() << true << QSize(124, 124);
        QTest::newRow("picture of width 0 keeps the size")
            << bmp::file(bmp::header40(0, 20, 24), "", "") << true << QSize(124, 124);
        QTest::newRow("picture of height 0 keeps the size")
            << bmp::file(bmp::header40(30, 0, 24), "", "") << true << QSize(124, 124);
        QTest::newRow("without AutoSize the size stays") << bmp::solid(30, 20, Red) << false << QSize(124, 124);
    }

    void takesPictureSize()
    {
        QFETCH(std::string, file);
        QFETCH(bool, autoSize);
        QFETCH(QSize, size);

        image_->SetAutoSize(autoSize);
        QVERIFY(dir_.Write("2.bmp", file));
        image_->Picture->LoadFromFile("2.bmp");
        QCOMPARE(Bounds(*image_), QRect(QPoint(4, 4), size));
        QCOMPARE(Bounds(*other_), QRect(144, 12, 15, 48));
    }

    // Each picture sets the size afresh: a smaller one after a larger one shrinks the area.
    void followsEachPicture()
    {
        QVERIFY(dir_.Write("1.bmp", bmp::solid(300, 200, Red)));
        QVERIFY(dir_.Write("2.bmp", bmp::solid(40, 50, Blue)));
        image_->Picture->LoadFromFile("1.bmp");
        image_->Picture->LoadFromFile("2.bmp");
        QCOMPARE(Bounds(*image_), QRect(4, 4, 40, 50));
        QCOMPARE(ShownAt(4 + 39, 4 + 49), Blue);
        QCOMPARE(ShownAt(4 + 40, 4), White);  // the first picture left nothing behind
    }

    void failedLoadKeepsSizeAndPicture()
    {
        QVERIFY(dir_.Write("1.bmp", bmp::solid(30, 20, Green)));
        QVERIFY(dir_.Write("3.bmp", "BA"));
        image_->Picture->LoadFromFile("1.bmp");
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, image_->Picture->LoadFromFile("3.bmp"));
        QVERIFY_THROWS_EXCEPTION(EFOpenError, image_->Picture->LoadFromFile("missing.bmp"));
        QCOMPARE(Bounds(*image_), QRect(4, 4, 30, 20));
        QCOMPARE(ShownAt(4 + 29, 4 + 19), Green);
    }

    // Switched on after the picture came, AutoSize takes its size then.
    void autoSizeSwitchedOnLater()
    {
        image_->SetAutoSize(false);
        QVERIFY(dir_.Write("1.bmp", bmp::solid(30, 20, Red)));
        image_->Picture->LoadFromFile("1.bmp");
        QCOMPARE(Bounds(*image_), QRect(4, 4, 124, 124));
        image_->SetAutoSize(true);
        QCOMPARE(Bounds(*image_), QRect(4, 4, 30, 20));
    }

    void showsPictureFromTopLeft_data()
    {
        QTest::addColumn<bool>("autoSize");

        QTest::newRow("with AutoSize") << true;
        QTest::newRow("in a larger area, without AutoSize") << false;
    }

    // Drawn at its natural size from the area's corner, in its own palette's colours; past
    // the picture the white window shows, the area painting nothing of its own.
    void showsPictureFromTopLeft()
    {
        QFETCH(bool, autoSize);
        image_->SetAutoSize(autoSize);
        QVERIFY(dir_.Write("1.bmp", FourColours()));
        image_->Picture->LoadFromFile("1.bmp");

        QCOMPARE(ShownAt(4, 4), Red);
        QCOMPARE(ShownAt(5, 4), Green);
        QCOMPARE(ShownAt(4, 5), Blue);
        QCOMPARE(ShownAt(5, 5), White);
        QCOMPARE(ShownAt(6, 4), White);
        QCOMPARE(ShownAt(4, 6), White);
        QCOMPARE(ShownAt(3, 3), White);
    }

    // A zero-byte file empties the picture: the area keeps its size and shows the window.
    void emptyPictureShowsWindow()
    {
        QVERIFY(dir_.Write("1.bmp", bmp::solid(30, 20, Blue)));
        QVERIFY(dir_.Write("5.bmp", ""));
        image_->Picture->LoadFromFile("1.bmp");
        image_->Picture->LoadFromFile("5.bmp");
        QCOMPARE(Bounds(*image_), QRect(4, 4, 30, 20));
        QCOMPARE(ShownAt(4, 4), White);
        QCOMPARE(ShownAt(4 + 29, 4 + 19), White);
    }

    // Assistive technology knows a picture by the component's name, named before the window
    // shows (as the form definition does) or after; TForm::Show brings the client area up after
    // the window itself.
    void isNamedForAssistiveTechnology()
    {
        TForm form(nullptr);
        auto* image = new TImage(&form);
        image->SetName("Image1");
        form.Show();
        QVERIFY(QTest::qWaitForWindowExposed(form.WindowWidget()));
        QVERIFY(image->Widget()->isVisible());
        QCOMPARE(image->Widget()->accessibleName(), QStringLiteral("Image1"));
        image->SetName("Image2");
        QCOMPARE(image->Widget()->accessibleName(), QStringLiteral("Image2"));
    }

    // The starting picture is compiled into the program and named in the form definition.
    void loadsPictureCompiledIn()
    {
        QVERIFY(image_->SetProperty("Picture.Resource", "start.bmp"));
        QCOMPARE(Bounds(*image_), QRect(4, 4, 124, 124));
        QVERIFY(!image_->Picture->Empty());
        QVERIFY_THROWS_EXCEPTION(EReadError, image_->SetProperty("Picture.Resource", "none.bmp"));
        QVERIFY(!image_->Picture->Empty());
    }
};

QTEST_MAIN(tst_TImage)
#include "tst_TImage.moc"

// Loading pictures from files: what each kind of bitmap decodes to, the error and its message
// for every kind of file that cannot be a picture, the empty picture of a zero-byte file, and
// that a failed load leaves the previous picture as it was.
#include <QFile>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "BitmapFile.h"
#include "TPicture.h"
#include "TestSupport.h"
#include "platform/bitmap_fixtures.h"
#include "private/TPicture_p.h"

Q_DECLARE_METATYPE(std::string)

namespace {

constexpr QRgb Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF, White = 0xFFFFFF, Black = 0x000000;

// The colours of a picture, alpha included, row by row from the top, as hex text.
QString ColoursOf(const QImage& image)
{
    QStringList out;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            out << QString("%1").arg(image.pixel(x, y), 8, 16, QChar('0'));
    return out.join(' ');
}

// The same text for colours given as 0xRRGGBB, every one opaque.
QString Opaque(const QList<QRgb>& colours)
{
    QStringList out;
    for (QRgb c : colours)
        out << QString("%1").arg(c | 0xFF000000, 8, 16, QChar('0'));
    return out.join(' ');
}

// The 2 x 2 picture most rows show: red, green on top; blue, white below.
const QList<QRgb> FourColours = {Red, Green, Blue, White};
// The same four as palette entries 0 to 3.
const std::string FourEntries = bmp::palette({Red, Green, Blue, White});

// A run-length picture with the four-entry palette.
std::string Rle(std::uint32_t compression, int width, int height, std::string_view stream)
{
    return bmp::file(bmp::header40(width, height, compression == bmp::RLE8 ? 8 : 4, compression, 4), FourEntries,
                     stream);
}

// A file's bytes as the decoder reads them, counting what it reads; from `shrinksTo` on it gives
// nothing, as a file cut short while it is read does.
class CountingSource final : public BitmapFile::ByteSource {
public:
    explicit CountingSource(std::string bytes, std::uint64_t shrinksTo = UINT64_MAX)
        : bytes_(std::move(bytes)), shrinksTo_(shrinksTo) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t n) override
    {
        const std::uint64_t end = std::min<std::uint64_t>({offset + n, bytes_.size(), std::max(offset, shrinksTo_)});
        const auto count = static_cast<std::size_t>(end - std::min(offset, end));
        std::copy_n(bytes_.data() + offset, count, to);
        read_ += count;
        ++calls_;
        return count;
    }
    std::uint64_t Read() const { return read_; }
    int Calls() const { return calls_; }

private:
    std::string bytes_;
    std::uint64_t shrinksTo_;
    std::uint64_t read_ = 0;
    int calls_ = 0;
};

// Where a load that must fail is pointed.
enum class Target { File, Missing, Directory, Fifo, Unreadable, Path };

}  // namespace

Q_DECLARE_METATYPE(Target)

class tst_TPicture : public QObject {
    Q_OBJECT

    std::optional<TempDir> dir_;
    std::optional<ScopedCurrentDir> inDir_;

private slots:
    // Each test runs in an empty directory of its own, so that names are relative to it.
    void init()
    {
        dir_.emplace();
        QVERIFY(dir_->IsValid());
        inDir_.emplace(dir_->Path());
        QVERIFY(inDir_->Entered());
    }

    void cleanup()
    {
        inDir_.reset();
        dir_.reset();
    }

    void decodesPixels_data()
    {
        QTest::addColumn<std::string>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QList<QRgb>>("colours");

        // 24 bits: blue, green, red per pixel; each row of 6 bytes padded to 8.
        QTest::newRow("24 bpp, bottom-up")
            << bmp::file(bmp::header40(2, 2, 24), "",
                         bmp::row(bmp::bgr(Blue) + bmp::bgr(White)) + bmp::row(bmp::bgr(Red) + bmp::bgr(Green)))
            << 2 << 2 << FourColours;
        QTest::newRow("24 bpp, top-down gives the same picture")
            << bmp::file(bmp::header40(2, -2, 24), "",
                         bmp::row(bmp::bgr(Red) + bmp::bgr(Green)) + bmp::row(bmp::bgr(Blue) + bmp::bgr(White)))
            << 2 << 2 << FourColours;
        QTest::newRow("24 bpp, odd width: 9-byte rows padded to 12")
            << bmp::file(bmp::header40(3, 2, 24), "",
                         bmp::row(bmp::bgr(Blue) + bmp::bgr(White) + bmp::bgr(Red)) +
                             bmp::row(bmp::bgr(Red) + bmp::bgr(Green) + bmp::bgr(Blue)))
            << 3 << 2 << QList<QRgb>{Red, Green, Blue, Blue, White, Red};
        QTest::newRow("32 bpp: blue, green, red, unused")
            << bmp::file(bmp::header40(2, 2, 32), "",
                         bmp::u32(Blue) + bmp::u32(White) + bmp::u32(Red) + bmp::u32(Green))
            << 2 << 2 << FourColours;
        QTest::newRow("32 bpp, unused byte set: still opaque")
            << bmp::file(bmp::header40(1, 1, 32), "", bmp::u32(0x80123456)) << 1 << 1 << QList<QRgb>{0x123456};
        // Masks naming red the low byte and blue the third: the reverse of the usual order.
        QTest::newRow("32 bpp, bit fields in red-green-blue order")
            << bmp::file(bmp::header40(2, 2, 32, bmp::BITFIELDS), bmp::masks(0x0000FF, 0x00FF00, 0xFF0000),
                         bmp::u32(0xFF0000) + bmp::u32(0xFFFFFF) + bmp::u32(0x0000FF) + bmp::u32(0x00FF00))
            << 2 << 2 << FourColours;
        // 16 bits without bit fields: 5 bits each of red, green and blue, the top bit unused.
        QTest::newRow("16 bpp, 5-5-5")
            << bmp::file(bmp::header40(2, 2, 16), "",
                         bmp::row(bmp::u16(0x001F) + bmp::u16(0x7FFF)) + bmp::row(bmp::u16(0x7C00) + bmp::u16(0x03E0)))
            << 2 << 2 << FourColours;
        QTest::newRow("16 bpp, 5-5-5, half intensity")
            << bmp::file(bmp::header40(1, 1, 16), "", bmp::row(bmp::u16(0x4210))) << 1 << 1
            << QList<QRgb>{0x848484};
        QTest::newRow("16 bpp, bit fields 4-4-4")
            << bmp::file(bmp::header40(1, 1, 16, bmp::BITFIELDS), bmp::masks(0x0F00, 0x00F0, 0x000F),
                         bmp::row(bmp::u16(0x0F80)))
            << 1 << 1 << QList<QRgb>{0xFF8800};
        QTest::newRow("16 bpp, bit fields without blue")
            << bmp::file(bmp::header40(1, 1, 16, bmp::BITFIELDS), bmp::masks(0xF800, 0x07E0, 0),
                         bmp::row(bmp::u16(0xFFFF)))
            << 1 << 1 << QList<QRgb>{0xFFFF00};
        // 10 bits a colour: the top 8 of each count.
        QTest::newRow("32 bpp, bit fields 10-10-10")
            << bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS), bmp::masks(0x3FF00000, 0x000FFC00, 0x000003FF),
                         bmp::u32(0x3FF00000 | 0x200 << 10 | 0x003))
            << 1 << 1 << QList<QRgb>{0xFF8000};
        QTest::newRow("16 bpp, bit fields 5-6-5")
            << bmp::file(bmp::header40(2, 2, 16, bmp::BITFIELDS), bmp::masks(0xF800, 0x07E0, 0x001F),
                         bmp::row(bmp::u16(0x001F) + bmp::u16(0xFFFF)) + bmp::row(bmp::u16(0xF800) + bmp::u16(0x07E0)))
            << 2 << 2 << FourColours;
        QTest::newRow("8 bpp, palette of four")
            << bmp::file(bmp::header40(2, 2, 8, bmp::RGB, 4), FourEntries, bmp::row({2, 3}) + bmp::row({0, 1}))
            << 2 << 2 << FourColours;
        QTest::newRow("8 bpp, an index past a short palette is black")
            << bmp::file(bmp::header40(2, 1, 8, bmp::RGB, 2), bmp::palette({Red, Green}), bmp::row({1, 200}))
            << 2 << 1 << QList<QRgb>{Green, Black};
        QTest::newRow("4 bpp, two pixels a byte, high nibble first")
            << bmp::file(bmp::header40(2, 2, 4, bmp::RGB, 4), FourEntries, bmp::row({0x23}) + bmp::row({0x01}))
            << 2 << 2 << FourColours;
        QTest::newRow("4 bpp, odd width")
            << bmp::file(bmp::header40(3, 1, 4, bmp::RGB, 4), FourEntries, bmp::row({0x12, 0x30})) << 3 << 1
            << QList<QRgb>{Green, Blue, White};
        // 1 bit, leftmost pixel in the top bit. The dark entry first, and then the light one.
        QTest::newRow("1 bpp, dark entry 0")
            << bmp::file(bmp::header40(2, 2, 1), bmp::palette({0x102030, 0xF0E0D0}), bmp::row({0x40}) + bmp::row({0x80}))
            << 2 << 2 << QList<QRgb>{0xF0E0D0, 0x102030, 0x102030, 0xF0E0D0};
        QTest::newRow("1 bpp, light entry 0")
            << bmp::file(bmp::header40(2, 2, 1), bmp::palette({0xF0E0D0, 0x102030}), bmp::row({0x40}) + bmp::row({0x80}))
            << 2 << 2 << QList<QRgb>{0x102030, 0xF0E0D0, 0xF0E0D0, 0x102030};
        QTest::newRow("1 bpp, width 9 crosses a byte")
            << bmp::file(bmp::header40(9, 1, 1), bmp::palette({Black, White}), bmp::row({0x80, 0x80})) << 9 << 1
            << QList<QRgb>{White, Black, Black, Black, Black, Black, Black, Black, White};
        QTest::newRow("12-byte header, 24 bpp")
            << bmp::file(bmp::header12(2, 2, 24), "",
                         bmp::row(bmp::bgr(Blue) + bmp::bgr(White)) + bmp::row(bmp::bgr(Red) + bmp::bgr(Green)))
            << 2 << 2 << FourColours;
        QTest::newRow("12-byte header, 8 bpp with 3-byte palette entries")
            << bmp::file(bmp::header12(2, 2, 8), bmp::palette3({Red, Green, Blue, White}) + std::string(252 * 3, '\0'),
                         bmp::row({2, 3}) + bmp::row({0, 1}))
            << 2 << 2 << FourColours;
        QTest::newRow("12-byte header, 1 bpp")
            << bmp::file(bmp::header12(2, 1, 1), bmp::palette3({Red, Blue}), bmp::row({0x40})) << 2 << 1
            << QList<QRgb>{Red, Blue};

        // Run-length streams: (count, value) runs, 0 0 end of line, 0 1 end, 0 2 dx dy jump,
        // 0 n and n values an absolute run padded to an even length.
        QTest::newRow("RLE8 runs")
            << Rle(bmp::RLE8, 2, 2, bmp::bytes({1, 2,  1, 3,  0, 0,  1, 0,  1, 1,  0, 1})) << 2 << 2 << FourColours;
        QTest::newRow("RLE8 one run per row")
            << Rle(bmp::RLE8, 3, 2, bmp::bytes({3, 2,  0, 0,  3, 1,  0, 1})) << 3 << 2
            << QList<QRgb>{Green, Green, Green, Blue, Blue, Blue};
        QTest::newRow("RLE8 absolute run of 3 with its pad")
            << Rle(bmp::RLE8, 3, 1, bmp::bytes({0, 3, 1, 2, 3, 0,  0, 1})) << 3 << 1 << QList<QRgb>{Green, Blue, White};
        QTest::newRow("RLE8 pixels jumped over are entry 0")
            << Rle(bmp::RLE8, 2, 2, bmp::bytes({0, 2, 1, 1,  1, 3,  0, 1})) << 2 << 2 << QList<QRgb>{Red, White, Red, Red};
        QTest::newRow("RLE8 pixels after an early end are entry 0")
            << Rle(bmp::RLE8, 2, 2, bmp::bytes({1, 1,  0, 1})) << 2 << 2 << QList<QRgb>{Red, Red, Green, Red};
        QTest::newRow("RLE8 ending with the last end of line")
            << Rle(bmp::RLE8, 2, 2, bmp::bytes({1, 2,  1, 3,  0, 0,  1, 0,  1, 1,  0, 0})) << 2 << 2 << FourColours;
        QTest::newRow("RLE4 runs of two alternating values")
            << Rle(bmp::RLE4, 2, 2, bmp::bytes({2, 0x23,  0, 0,  2, 0x01,  0, 1})) << 2 << 2 << FourColours;
        QTest::newRow("RLE4 run of 3 alternates")
            << Rle(bmp::RLE4, 3, 1, bmp::bytes({3, 0x13,  0, 1})) << 3 << 1 << QList<QRgb>{Green, White, Green};
        QTest::newRow("RLE4 absolute run of 3")
            << Rle(bmp::RLE4, 3, 1, bmp::bytes({0, 3, 0x01, 0x20,  0, 1})) << 3 << 1 << QList<QRgb>{Red, Green, Blue};
    }

    void decodesPixels()
    {
        QFETCH(std::string, file);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QList<QRgb>, colours);

        QVERIFY(dir_->Write("2.bmp", file));
        TPicture picture;
        int changes = 0;
        picture.OnChange = [&] { ++changes; };
        picture.LoadFromFile("2.bmp");
        QCOMPARE(picture.Width(), width);
        QCOMPARE(picture.Height(), height);
        QVERIFY(!picture.Empty());
        QCOMPARE(ColoursOf(PictureImage(picture)), Opaque(colours));
        QCOMPARE(changes, 1);
    }

    // An 8-bit picture keeps its own palette, so it is drawn in the file's colours.
    void keepsPaletteOf8BitPicture()
    {
        QVERIFY(dir_->Write("1.bmp", bmp::file(bmp::header40(2, 1, 8, bmp::RGB, 4), FourEntries, bmp::row({3, 1}))));
        TPicture picture;
        picture.LoadFromFile("1.bmp");
        const QImage& image = PictureImage(picture);
        QCOMPARE(image.format(), QImage::Format_Indexed8);
        QCOMPARE(image.pixelIndex(0, 0), 3);
        QCOMPARE(image.pixelIndex(1, 0), 1);
        QCOMPARE(image.colorTable().mid(0, 4), (QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255),
                                                            qRgb(255, 255, 255)}));
    }

    // The largest picture the checks allow also gets through the decoder's own allocation
    // limit, even in the format that takes the most memory once decoded (4 bytes a pixel).
    void decodesLargestPicture_data()
    {
        QTest::addColumn<std::string>("file");
        QTest::addColumn<QRgb>("ground");  // every pixel but one; that one, row 255 from the bottom, pixel 4, is white

        // Jump 4 right and 255 up, one pixel of entry 3, end: the rest stays entry 0.
        QTest::newRow("RLE8") << Rle(bmp::RLE8, 4096, 4096, bmp::bytes({0, 2, 4, 255,  1, 3,  0, 1})) << Red;
        std::string pixels(4096 * 4096 * 2, '\0');
        pixels.replace((255 * 4096 + 4) * 2, 2, bmp::u16(0x7FFF));
        QTest::newRow("16 bpp, decoded to 64 MiB") << bmp::file(bmp::header40(4096, 4096, 16), "", pixels) << Black;
    }

    void decodesLargestPicture()
    {
        QFETCH(std::string, file);
        QFETCH(QRgb, ground);
        QVERIFY(dir_->Write("big.bmp", file));
        TPicture picture;
        picture.LoadFromFile("big.bmp");
        QCOMPARE(picture.Width(), 4096);
        QCOMPARE(picture.Height(), 4096);
        const QImage& image = PictureImage(picture);
        QCOMPARE(image.pixel(4, 4095 - 255) & 0xFFFFFF, White);
        QCOMPARE(image.pixel(5, 4095 - 255) & 0xFFFFFF, ground);
        QCOMPARE(image.pixel(4095, 0) & 0xFFFFFF, ground);
    }

    void refusesBadFiles_data()
    {
        QTest::addColumn<Target>("target");
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("exception");
        QTest::addColumn<QString>("message");

        const QString open = "EFOpenError", invalid = "EInvalidGraphic";
        const QString badBitmap = "ビットマップイメージが不正です";
        const std::string pixels = bmp::row(bmp::bgr(Red) + bmp::bgr(Green)) + bmp::row(bmp::bgr(Blue) + bmp::bgr(White));
        const std::string good = bmp::file(bmp::header40(2, 2, 24), "", pixels);
        auto bad = [&](const char* row, const std::string& bytes) {
            QTest::newRow(row) << Target::File << bytes << "3.bmp" << invalid << badBitmap;
        };
        auto unopenable = [&](const char* row, Target target, const QString& name) {
            QTest::newRow(row) << target << std::string() << name << open << "ファイル " + name + " は開けません";
        };

        unopenable("missing, named as passed", Target::Missing, "3.bmp");
        unopenable("missing, ./ kept", Target::Missing, "./3.bmp");
        unopenable("missing, in a missing directory", Target::Missing, "sub/3.bmp");
        unopenable("missing, Japanese name", Target::Missing, "元気.bmp");
        unopenable("empty name", Target::Missing, "");
        unopenable("a directory", Target::Directory, "3.bmp");
        unopenable("a FIFO with no writer", Target::Fifo, "3.bmp");
        unopenable("unreadable", Target::Unreadable, "3.bmp");
        unopenable("/dev/zero", Target::Path, "/dev/zero");
        unopenable("/dev/null", Target::Path, "/dev/null");

        bad("1 byte", "B");
        bad("17 bytes", bmp::bytes({'B', 'M',      // signature
                                    58, 0, 0, 0,   // file size
                                    0, 0, 0, 0,    // reserved
                                    54, 0, 0, 0,   // pixel data offset
                                    40, 0, 0}));   // header size, its last byte cut off
        bad("signature BA", "BA" + good.substr(2));
        bad("header size 108", bmp::file(bmp::infoHeader(108, 2, 2, 24), "", pixels));
        bad("header size 124", bmp::file(bmp::infoHeader(124, 2, 2, 24), "", pixels));
        bad("header size 41", bmp::file(bmp::infoHeader(41, 2, 2, 24), "", pixels));
        bad("pixel data cut short", good.substr(0, good.size() - 1));
        bad("width 100000", bmp::file(bmp::header40(100000, 2, 24), "", pixels));
        bad("height -2^31", bmp::file(bmp::header40(2, INT32_MIN, 24), "", pixels));
        bad("16384 x 16384, 32 bpp: over the decoded size limit",
            bmp::file(bmp::header40(16384, 16384, 32), "", pixels));
        bad("width 0, pixel data offset past the end",
            bmp::file(bmp::header40(0, 2, 24), "", "").replace(10, 4, bmp::u32(55)));  // 54 bytes long
        bad("height 0, compression 4 (JPEG)", bmp::file(bmp::header40(2, 0, 24, 4), "", ""));
        bad("RLE8 run past the row", Rle(bmp::RLE8, 2, 2, bmp::bytes({3, 1,  0, 1})));
        bad("RLE8 without its end of bitmap", Rle(bmp::RLE8, 2, 2, bmp::bytes({2, 1,  0, 0,  2, 1})));
        bad("RLE8 jump leaving the picture", Rle(bmp::RLE8, 2, 2, bmp::bytes({0, 2, 0, 2,  0, 1})));
        bad("bit field mask of all ones, sharing bits with the others",
            bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS), bmp::masks(0xFFFFFFFF, 0xFF00, 0xFF), bmp::u32(0)));
    }

    void refusesBadFiles()
    {
        QFETCH(Target, target);
        QFETCH(std::string, bytes);
        QFETCH(QString, name);
        QFETCH(QString, exception);
        QFETCH(QString, message);

        // The picture shown before: 3 x 5 of one colour.
        TPicture picture;
        QVERIFY(dir_->Write("old.bmp", bmp::solid(3, 5, 0x123456)));
        picture.LoadFromFile("old.bmp");
        int changes = 0;
        picture.OnChange = [&] { ++changes; };

        const QByteArray path = name.toUtf8();
        switch (target) {
        case Target::File: QVERIFY(dir_->Write(name, bytes)); break;
        case Target::Missing: break;
        case Target::Directory: QVERIFY(dir_->MakeDir(name)); break;
        case Target::Fifo: QCOMPARE(::mkfifo(path.constData(), 0644), 0); break;
        case Target::Unreadable:
            QVERIFY(dir_->Write(name, bmp::solid(1, 1, 0)));
            QCOMPARE(::chmod(path.constData(), 0), 0);
            if (::geteuid() == 0)
                QSKIP("root reads a file without permissions");
            break;
        case Target::Path: break;
        }

        QString thrownClass, thrownMessage;
        try {
            picture.LoadFromFile(path.toStdString());
        } catch (const Exception& e) {
            thrownClass = e.ClassName();
            thrownMessage = QString::fromStdString(e.Message());
        }
        QCOMPARE(thrownClass, exception);
        QCOMPARE(thrownMessage, message);

        QCOMPARE(changes, 0);
        QCOMPARE(picture.Width(), 3);
        QCOMPARE(picture.Height(), 5);
        QCOMPARE(PictureImage(picture).pixel(2, 4) & 0xFFFFFF, 0x123456u);
    }

    // A file over the size limit is refused from its size alone; sparse, it costs no disk.
    void refusesFileOverSizeLimit()
    {
        QFile f("huge.bmp");
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray::fromStdString(bmp::solid(1, 1, 0))) > 0);
        QVERIFY(f.resize(static_cast<qint64>(BitmapFile::MaxFileBytes) + 1));
        f.close();

        TPicture picture;
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromFile("huge.bmp"));
        QVERIFY(picture.Empty());
    }

    // A file of zero bytes, or one whose headers give no pixels, is no failure but an empty
    // picture.
    void emptyFileGivesEmptyPicture_data()
    {
        QTest::addColumn<std::string>("bytes");

        QTest::newRow("zero bytes") << std::string();
        QTest::newRow("width 0") << bmp::file(bmp::header40(0, 2, 24), "", "");
        QTest::newRow("height 0, with pixel data after the headers")
            << bmp::file(bmp::header40(2, 0, 24), "", bmp::row(bmp::bgr(Red) + bmp::bgr(Green)));
        QTest::newRow("12-byte header, 8 bpp, height 0")
            << bmp::file(bmp::header12(3, 0, 8), std::string(256 * 3, '\x7F'), "");
        QTest::newRow("RLE8, width 0, no stream") << Rle(bmp::RLE8, 0, 2, "");
    }

    void emptyFileGivesEmptyPicture()
    {
        QFETCH(std::string, bytes);
        QVERIFY(dir_->Write("old.bmp", bmp::solid(3, 5, 0x123456)));
        QVERIFY(dir_->Write("5.bmp", bytes));
        TPicture picture;
        picture.LoadFromFile("old.bmp");
        int changes = 0;
        picture.OnChange = [&] { ++changes; };

        picture.LoadFromFile("5.bmp");
        QCOMPARE(changes, 1);
        QVERIFY(picture.Empty());
        QCOMPARE(picture.Width(), 0);
        QCOMPARE(picture.Height(), 0);

        // And a picture loads again after it.
        picture.LoadFromFile("old.bmp");
        QCOMPARE(changes, 2);
        QCOMPARE(picture.Width(), 3);
    }

    // Choosing the same mood again reads the file again: a changed file shows its new picture.
    // The headers are checked before any pixel is read, and a file is read once, in parts of
    // many bytes: a picture refused for its size costs the reading of its headers only. The
    // run-length stream, which the decoder takes a byte at a time, is read twice, walked and
    // then decoded, each time in one part.
    void readsOnlyWhatItNeeds_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("read");
        QTest::addColumn<int>("calls");  // at most
        const std::string wide = bmp::file(bmp::header40(20000, 30, 24), "", std::string(30 * 60000, '\xff'));
        QTest::newRow("20000 wide: the headers alone") << wide << false << qint64(BitmapFile::HeadBytes) << 1;
        const std::string cut = bmp::solid(300, 300, Red);
        QTest::newRow("pixels cut short: the headers alone")
            << cut.substr(0, cut.size() - 1) << false << qint64(BitmapFile::HeadBytes) << 1;
        const std::string plain = bmp::solid(300, 300, Red);  // 270 kB: rows of 900 bytes
        QTest::newRow("300 x 300: the whole file, once") << plain << true << qint64(plain.size()) << 6;
        std::string stream;  // longer than the headers' part, so the decoder reads it from the file
        for (int y = 0; y < 400; ++y)
            stream += bmp::bytes({200, 1, 200, 1, 0, 0});  // a row of entry 1, end of line
        const std::string rle = Rle(bmp::RLE8, 400, 400, stream);
        QTest::newRow("RLE8: the stream twice") << rle << true << qint64(rle.size() + stream.size()) << 3;
    }
    void readsOnlyWhatItNeeds()
    {
        QFETCH(std::string, bytes);
        QFETCH(bool, valid);
        QFETCH(qint64, read);
        QFETCH(int, calls);
        CountingSource source(bytes);
        if (valid)
            QVERIFY(!DecodeBitmap(source).isNull());
        else
            QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, DecodeBitmap(source));
        QCOMPARE(qint64(source.Read()), read);
        QVERIFY2(source.Calls() <= calls, qPrintable(QString("%1 reads").arg(source.Calls())));
    }

    // A file that gives fewer bytes than its size said (cut short while the picture is read) is
    // refused: the decoder would fill the rest with whatever memory held.
    void refusesFileCutShortWhileRead_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<qint64>("shrinksTo");
        const std::string plain = bmp::solid(40, 40, Red);
        QTest::newRow("24 bpp, in the pixels") << plain << qint64(plain.size() / 2);
        QTest::newRow("24 bpp, the last byte") << plain << qint64(plain.size() - 1);
        const std::string rle = Rle(bmp::RLE8, 2, 2, bmp::bytes({2, 1, 0, 0, 2, 2, 0, 1}));
        QTest::newRow("RLE8, in the stream") << rle << qint64(rle.size() - 3);
    }
    void refusesFileCutShortWhileRead()
    {
        QFETCH(std::string, bytes);
        QFETCH(qint64, shrinksTo);
        CountingSource source(bytes, std::uint64_t(shrinksTo));
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, DecodeBitmap(source));
    }

    void readsTheFileAgainOnEachLoad()
    {
        TPicture picture;
        QVERIFY(dir_->Write("4.bmp", bmp::solid(1, 1, Red)));
        picture.LoadFromFile("4.bmp");
        QVERIFY(dir_->Write("4.bmp", bmp::solid(2, 1, Blue)));
        picture.LoadFromFile("4.bmp");
        QCOMPARE(picture.Width(), 2);
        QCOMPARE(PictureImage(picture).pixel(1, 0) & 0xFFFFFF, Blue);
    }

    // The decoder's allocation limit is the program's for the length of one load only.
    void leavesAllocationLimitAsItWas()
    {
        const int before = QImageReader::allocationLimit();
        QImageReader::setAllocationLimit(before + 7);
        TPicture picture;
        QVERIFY(dir_->Write("ok.bmp", bmp::solid(2, 2, Red)));
        QVERIFY(dir_->Write("bad.bmp", bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS),
                                               bmp::masks(0xFFFFFFFF, 0xFF00, 0xFF), bmp::u32(0))));
        picture.LoadFromFile("ok.bmp");
        QCOMPARE(QImageReader::allocationLimit(), before + 7);
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, picture.LoadFromFile("bad.bmp"));
        QCOMPARE(QImageReader::allocationLimit(), before + 7);
        QImageReader::setAllocationLimit(before);
    }
};

QTEST_GUILESS_MAIN(tst_TPicture)
#include "tst_TPicture.moc"

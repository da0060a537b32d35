// The structural checks of a BMP file, run on its bytes before any decoder sees them: which
// files pass with which size, and which defect refuses each broken one.
#include <QTest>

#include <string>
#include <string_view>

#include "BitmapFile.h"
#include "platform/bitmap_fixtures.h"

using BitmapFile::Defect;

// Both types travel as column types of the data tables, and addColumn and QFETCH look them up in
// Qt's meta-type system. The macro has to stand at global scope, so it cannot move into the
// namespace below.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(BitmapFile::Defect)

namespace {

// Comparing names instead of enum values makes a failed QCOMPARE print which defect came out. Only
// the bare pointer is handed on, so the text is read up to a NUL and each name must end in one.
QString NameOf(Defect defect) { return QString::fromUtf8(BitmapFile::DefectName(defect).data()); }

// A palette of `count` greys, the 4-byte entries the 40-byte header uses.
std::string Greys(int count)
{
    std::string out;
    // Multiplying by 0x010101 copies the index into the three colour bytes: 16 gives 0x101010.
    // Index 256 spills into the fourth byte, which does no harm in Greys(257), where only the
    // number of entries matters.
    for (int i = 0; i < count; ++i)
        out += bmp::palette({static_cast<std::uint32_t>(i * 0x010101)});
    return out;
}

// The plain 2 x 2 picture of 24 bits that most defect rows change in one place: info header,
// then two rows of two pixels, each row padded from 6 to 8 bytes.
const std::string Pixels2x2x24 = bmp::row(bmp::bgr(0xFF0000) + bmp::bgr(0x00FF00)) +
                                 bmp::row(bmp::bgr(0x0000FF) + bmp::bgr(0xFFFFFF));
// The 16 pixel bytes stay the same whatever the header claims, so a file is 14 + 40 + 16 = 70
// bytes long with a 40-byte header. A row that passes another depth or size therefore also has
// pixels that do not match, and counts on the header being refused first.
std::string Plain(std::string info) { return bmp::file(info, "", Pixels2x2x24); }

// A 2 x 2 picture of 8 bits with a two-entry palette and a run-length stream.
std::string Rle8(std::string_view stream, std::int32_t width = 2, std::int32_t height = 2)
{
    // The last header argument declares the two palette entries. Headers and palette take 14 + 40
    // + 8 = 62 bytes and the stream is the rest of the file, so a stream that stops early is also
    // where the file stops.
    return bmp::file(bmp::header40(width, height, 8, bmp::RLE8, 2), bmp::palette({0x000000, 0xFFFFFF}), stream);
}
// As Rle8, but with two pixels to a byte, the high half first: the run {2, 0x01} draws entry 0 and
// then entry 1.
std::string Rle4(std::string_view stream, std::int32_t width = 2, std::int32_t height = 2)
{
    return bmp::file(bmp::header40(width, height, 4, bmp::RLE4, 2), bmp::palette({0x000000, 0xFFFFFF}), stream);
}

// The first `length` bytes of a file.
std::string Cut(const std::string& file, std::size_t length) { return file.substr(0, length); }

// A file with the 4-byte field at `offset` replaced.
std::string WithU32(std::string file, std::size_t offset, std::uint32_t value)
{
    // Four bytes replace four, so everything behind the field keeps its place. The rows use offset
    // 2 for the file size, 10 for the pixel data offset and 14 for the size of the info header.
    return file.replace(offset, 4, bmp::u32(value));
}

}  // namespace

// Qt Test calls the slot ending in _data first and then runs its partner once per row. The tables
// build whole files in memory from the bmp helpers and no state passes between slots, so rows and
// slots can be added or run alone in any order. Two of the pairs test the mask and channel
// arithmetic directly, without a file around it.
class tst_BitmapFile : public QObject {
    Q_OBJECT

private slots:
    void acceptsValidFiles_data()
    {
        // The values of a row are streamed in the order of these columns and must have exactly
        // their types. QFETCH finds them by name, so a renamed column needs the same change in the
        // test slot.
        QTest::addColumn<std::string>("file");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("topDown");

        QTest::newRow("24 bpp, bottom-up") << Plain(bmp::header40(2, 2, 24)) << 2 << 2 << false;
        // The sign of the height only says which row comes first: -2 is reported as height 2 with
        // topDown set.
        QTest::newRow("24 bpp, top-down: negative height") << Plain(bmp::header40(2, -2, 24)) << 2 << 2 << true;
        QTest::newRow("1 bpp, two palette entries")
            << bmp::file(bmp::header40(2, 2, 1), bmp::palette({0x000000, 0xFFFFFF}),
                         bmp::row({0x40}) + bmp::row({0x80}))  // bits 01 and 10, padded to 4 bytes
            << 2 << 2 << false;
        // Three pixels of 4 bits need 12 bits, so 0x12 0x30 holds 1, 2 and 3 and leaves the last
        // half byte unused. The header gives no palette size here, which stands for the full 16
        // entries of this depth.
        QTest::newRow("4 bpp, sixteen palette entries")
            << bmp::file(bmp::header40(3, 1, 4), Greys(16), bmp::row({0x12, 0x30})) << 3 << 1 << false;
        QTest::newRow("4 bpp, two palette entries given")
            << bmp::file(bmp::header40(3, 1, 4, bmp::RGB, 2), Greys(2), bmp::row({0x01, 0x00})) << 3 << 1 << false;
        QTest::newRow("8 bpp, full palette of 256")
            << bmp::file(bmp::header40(2, 2, 8), Greys(256), bmp::row({0, 255}) + bmp::row({7, 8})) << 2 << 2 << false;
        QTest::newRow("8 bpp, palette of 4")
            << bmp::file(bmp::header40(2, 1, 8, bmp::RGB, 4), Greys(4), bmp::row({3, 0})) << 2 << 1 << false;
        // One pixel takes 2 bytes and its row is padded to 4. 0x7C00 is full red and 0x001F full
        // blue, since without bit fields 16 bits mean 5-5-5.
        QTest::newRow("16 bpp, 5-5-5")
            << bmp::file(bmp::header40(1, 2, 16), "", bmp::row(bmp::u16(0x7C00)) + bmp::row(bmp::u16(0x001F)))
            << 1 << 2 << false;
        // The three masks lie between the 40-byte header and the pixels and take 12 bytes, so the
        // pixels begin at 14 + 40 + 12 = 66.
        QTest::newRow("16 bpp, bit fields 5-6-5")
            << bmp::file(bmp::header40(1, 1, 16, bmp::BITFIELDS), bmp::masks(0xF800, 0x07E0, 0x001F),
                         bmp::row(bmp::u16(0xF800)))
            << 1 << 1 << false;
        QTest::newRow("32 bpp")
            << bmp::file(bmp::header40(1, 1, 32), "", bmp::u32(0x00123456)) << 1 << 1 << false;
        QTest::newRow("32 bpp, bit fields")
            << bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS), bmp::masks(0xFF0000, 0xFF00, 0xFF),
                         bmp::u32(0x00123456))
            << 1 << 1 << false;
        // A zero mask is a channel the picture does not have, and that is allowed. ReadMask gives
        // 0 bits for it and for a mask with a gap alike, so the bit count alone cannot tell this
        // file from the ones refused with BadMasks.
        QTest::newRow("16 bpp, bit fields with a zero mask")
            << bmp::file(bmp::header40(1, 1, 16, bmp::BITFIELDS), bmp::masks(0xF800, 0x07E0, 0),
                         bmp::row(bmp::u16(0xF800)))
            << 1 << 1 << false;
        // Channels may be wider than 8 bits. The masks cover bits 20 to 29, 10 to 19 and 0 to 9,
        // and the top two bits belong to no channel.
        QTest::newRow("32 bpp, bit fields 10-10-10")
            << bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS), bmp::masks(0x3FF00000, 0x000FFC00, 0x000003FF),
                         bmp::u32(0))
            << 1 << 1 << false;
        QTest::newRow("12-byte header, 24 bpp")
            << bmp::file(bmp::header12(2, 2, 24), "", Pixels2x2x24) << 2 << 2 << false;
        // The 12-byte header has no field for a palette size, so 8 bits always mean 256 entries,
        // here 768 bytes.
        QTest::newRow("12-byte header, 8 bpp with 3-byte palette entries")
            << bmp::file(bmp::header12(1, 1, 8), std::string(256 * 3, '\x7F'), bmp::row({5})) << 1 << 1 << false;
        QTest::newRow("12-byte header, 1 bpp")
            << bmp::file(bmp::header12(1, 1, 1), bmp::palette3({0x000000, 0xFFFFFF}), bmp::row({0x80}))
            << 1 << 1 << false;
        // The four bytes are added at the end while the offset moves from 54 to 58. The file is
        // then 74 bytes long and 74 - 58 leaves exactly the 16 bytes needed; the pixels read are
        // shifted, but only their number is checked.
        QTest::newRow("pixel data after a gap")
            << WithU32(Plain(bmp::header40(2, 2, 24)) + "pad!", 10, 58) << 2 << 2 << false;
        QTest::newRow("trailing bytes after the pixels")
            << Plain(bmp::header40(2, 2, 24)) + "trailer" << 2 << 2 << false;
        QTest::newRow("file size field wrong: not used")
            << WithU32(Plain(bmp::header40(2, 2, 24)), 2, 1) << 2 << 2 << false;
        // 16384 is the largest side allowed, and 16385 is refused below. One row takes 16384 / 8 =
        // 2048 bytes, already a multiple of 4, so it needs no padding.
        QTest::newRow("longest side")
            << bmp::file(bmp::header40(16384, 1, 1), bmp::palette({0, 0xFFFFFF}), std::string(16384 / 8, '\0'))
            << 16384 << 1 << false;
        // 4096 x 4096 is exactly the decoded size limit, counted at 4 bytes per pixel.
        QTest::newRow("largest picture, all one run-length end code")
            << Rle8(bmp::bytes({0, 1}), 4096, 4096) << 4096 << 4096 << false;

        // No pixels: an empty picture, whatever follows the headers.
        QTest::newRow("width 0") << Plain(bmp::header40(0, 2, 24)) << 0 << 2 << false;
        QTest::newRow("height 0") << Plain(bmp::header40(2, 0, 24)) << 2 << 0 << false;
        QTest::newRow("width 0 and height 0, nothing after the headers")
            << bmp::file(bmp::header40(0, 0, 24), "", "") << 0 << 0 << false;
        // The palette must be complete even when no pixel uses it: the same header with one entry
        // missing is refused as TruncatedHeader below.
        QTest::newRow("height 0, 8 bpp with its palette, no pixels")
            << bmp::file(bmp::header40(2, 0, 8, bmp::RGB, 2), Greys(2), "") << 2 << 0 << false;
        // The same empty stream is BrokenRle at 2 x 2. Without pixels there is nothing to end, so
        // no end code is asked for.
        QTest::newRow("width 0, RLE8 without a stream") << Rle8("", 0, 2) << 0 << 2 << false;
        QTest::newRow("12-byte header with width 0")
            << bmp::file(bmp::header12(0, 2, 24), "", Pixels2x2x24) << 0 << 2 << false;

        // Run-length streams, 2 x 2 pixels.
        QTest::newRow("RLE8 runs, ending with end of bitmap")
            << Rle8(bmp::bytes({2, 1,  0, 0,  2, 0,  0, 1})) << 2 << 2 << false;
        // Closing the last row counts as the end: the second 0, 0 moves past row 1 of two, and no
        // 0, 1 has to follow.
        QTest::newRow("RLE8 ending with the end of the last line")
            << Rle8(bmp::bytes({2, 1,  0, 0,  2, 0,  0, 0})) << 2 << 2 << false;
        // Pixels the stream never reaches are no defect. Here none of the four is drawn.
        QTest::newRow("RLE8 stopping early with end of bitmap") << Rle8(bmp::bytes({0, 1})) << 2 << 2 << false;
        // The escape 0, 2 takes a step right and a step in rows. From the first pixel, 1 and 1
        // lead to column 1 of row 1, where a run of one just fits.
        QTest::newRow("RLE8 jump to the last pixel")
            << Rle8(bmp::bytes({0, 2, 1, 1,  1, 1,  0, 1})) << 2 << 2 << false;
        // Column 2 is one past the last pixel of a row 2 wide. A jump may stop there as long as
        // the row is closed before anything is drawn; a jump to column 3, or a run drawn at column
        // 2, is refused below.
        QTest::newRow("RLE8 jump to the right edge")
            << Rle8(bmp::bytes({0, 2, 2, 0,  0, 0,  2, 1,  0, 1})) << 2 << 2 << false;
        QTest::newRow("RLE8 absolute run of 3, padded to even")
            << Rle8(bmp::bytes({0, 3, 1, 0, 1, 0,  0, 1}), 3, 1) << 3 << 1 << false;
        QTest::newRow("RLE8 run in a top-down picture")
            << Rle8(bmp::bytes({2, 1,  0, 1}), 2, -2) << 2 << 2 << true;
        QTest::newRow("RLE4 runs")
            << Rle4(bmp::bytes({2, 0x01,  0, 0,  2, 0x10,  0, 1})) << 2 << 2 << false;
        QTest::newRow("RLE4 absolute run of 3: two bytes, no pad")
            << Rle4(bmp::bytes({0, 3, 0x10, 0x10,  0, 1}), 3, 1) << 3 << 1 << false;
        // Absolute runs are padded to an even number of bytes, not pixels. Five pixels of 4 bits
        // fill 3 bytes, so a fourth follows before the next code.
        QTest::newRow("RLE4 absolute run of 5: three bytes and a pad")
            << Rle4(bmp::bytes({0, 5, 0x10, 0x10, 0x10, 0,  0, 1}), 5, 1) << 5 << 1 << false;
    }

    void acceptsValidFiles()
    {
        QFETCH(std::string, file);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, topDown);

        const BitmapFile::CheckResult r = BitmapFile::CheckBitmap(file);
        // The defect is compared first because a failed QCOMPARE leaves the slot, so a file
        // wrongly refused is reported by its defect and not by a header that was never filled in.
        QCOMPARE(NameOf(r.defect), NameOf(Defect::None));
        QCOMPARE(r.header.width, width);
        QCOMPARE(r.header.height, height);
        QCOMPARE(r.header.topDown, topDown);
    }

    // Where a file has more than one fault, the expected defect also fixes the order of the
    // checks. The 16384 x 16384 picture holds only 16 pixel bytes but must be TooLarge, not
    // TruncatedPixels, and the RLE8 file with 4 bpp has no full palette but must be
    // BadCompression.
    void refusesDefects_data()
    {
        QTest::addColumn<std::string>("file");
        QTest::addColumn<Defect>("defect");

        // The file header takes bytes 0 to 13, the info header 14 to 53, the first row 54 to 61
        // and the second 62 to 69. The cuts and offsets below count from these.
        const std::string good = Plain(bmp::header40(2, 2, 24));  // 70 bytes

        QTest::newRow("1 byte") << std::string("B") << Defect::TooShort;
        // The size of the info header sits in bytes 14 to 17, so 18 bytes are the least that can
        // be judged further. From there on a cut header is TruncatedHeader instead.
        QTest::newRow("17 bytes: the header size cut off") << Cut(good, 17) << Defect::TooShort;
        // Two letters and MaxFileBytes - 1 zeros make a file one byte over the limit. The zeros
        // are no valid header either, so the length has to be judged before the contents.
        QTest::newRow("over the file size limit")
            << std::string("BM") + std::string(BitmapFile::MaxFileBytes - 1, '\0') << Defect::FileTooLarge;

        QTest::newRow("signature BA") << std::string("BA") + good.substr(2) << Defect::BadSignature;
        QTest::newRow("signature bm") << std::string("bm") + good.substr(2) << Defect::BadSignature;
        QTest::newRow("signature MB") << std::string("MB") + good.substr(2) << Defect::BadSignature;

        // Longer headers are refused outright, not read as a 40-byte header with something extra
        // behind it.
        QTest::newRow("header size 108 (version 4)")
            << Plain(bmp::infoHeader(108, 2, 2, 24)) << Defect::UnsupportedHeader;
        QTest::newRow("header size 124 (version 5)")
            << Plain(bmp::infoHeader(124, 2, 2, 24)) << Defect::UnsupportedHeader;
        QTest::newRow("header size 41") << Plain(bmp::infoHeader(41, 2, 2, 24)) << Defect::UnsupportedHeader;
        QTest::newRow("header size 64 (OS/2 version 2)")
            << Plain(bmp::infoHeader(64, 2, 2, 24)) << Defect::UnsupportedHeader;
        QTest::newRow("header size 0") << WithU32(good, 14, 0) << Defect::UnsupportedHeader;

        QTest::newRow("40-byte header cut at 18 bytes") << Cut(good, 18) << Defect::TruncatedHeader;
        QTest::newRow("40-byte header cut at 53 bytes") << Cut(good, 53) << Defect::TruncatedHeader;
        // The headers take 14 + 12 = 26 bytes here, so one is missing.
        QTest::newRow("12-byte header cut at 25 bytes")
            << Cut(bmp::file(bmp::header12(2, 2, 24), "", Pixels2x2x24), 25) << Defect::TruncatedHeader;
        QTest::newRow("palette of 256 with one entry missing")
            << bmp::file(bmp::header40(1, 1, 8), Greys(255), "") << Defect::TruncatedHeader;
        // The palette starts at 26, so five bytes hold the first entry and two of the three bytes
        // of the second.
        QTest::newRow("3-byte palette of 2 cut in its second entry")
            << Cut(bmp::file(bmp::header12(1, 1, 1), bmp::palette3({0, 0xFFFFFF}), bmp::row({0x80})), 26 + 5)
            << Defect::TruncatedHeader;
        QTest::newRow("bit masks cut short")
            << bmp::file(bmp::header40(1, 1, 16, bmp::BITFIELDS), bmp::u32(0xF800) + bmp::u32(0x07E0), "")
            << Defect::TruncatedHeader;

        // The last argument is the number of planes, and the 0 before it the palette size. The
        // valid files have 1 plane.
        QTest::newRow("0 planes")
            << Plain(bmp::infoHeader(40, 2, 2, 24, bmp::RGB, 0, 0)) << Defect::BadPlanes;
        QTest::newRow("2 planes")
            << Plain(bmp::infoHeader(40, 2, 2, 24, bmp::RGB, 0, 2)) << Defect::BadPlanes;
        QTest::newRow("12-byte header with 3 planes")
            << bmp::file(bmp::header12(2, 2, 24, 3), "", Pixels2x2x24) << Defect::BadPlanes;

        QTest::newRow("0 bpp") << Plain(bmp::header40(2, 2, 0)) << Defect::BadBitCount;
        QTest::newRow("2 bpp") << Plain(bmp::header40(2, 2, 2)) << Defect::BadBitCount;
        QTest::newRow("64 bpp") << Plain(bmp::header40(2, 2, 64)) << Defect::BadBitCount;

        // A compression is tied to its depth: RLE8 to 8 bits, RLE4 to 4, and bit fields to 16 or
        // 32.
        QTest::newRow("RLE8 with 4 bpp") << Plain(bmp::header40(2, 2, 4, bmp::RLE8)) << Defect::BadCompression;
        QTest::newRow("RLE4 with 8 bpp") << Plain(bmp::header40(2, 2, 8, bmp::RLE4)) << Defect::BadCompression;
        QTest::newRow("bit fields with 24 bpp")
            << Plain(bmp::header40(2, 2, 24, bmp::BITFIELDS)) << Defect::BadCompression;
        QTest::newRow("compression 4 (JPEG)") << Plain(bmp::header40(2, 2, 24, 4)) << Defect::BadCompression;
        QTest::newRow("compression 5 (PNG)") << Plain(bmp::header40(2, 2, 24, 5)) << Defect::BadCompression;
        QTest::newRow("compression 6 (alpha bit fields)")
            << Plain(bmp::header40(2, 2, 32, 6)) << Defect::BadCompression;

        QTest::newRow("width -2") << Plain(bmp::header40(-2, 2, 24)) << Defect::BadDimensions;
        // Height 0 would make an empty picture, but the negative width is refused before that.
        // Only the height may carry a sign.
        QTest::newRow("width -2, height 0") << Plain(bmp::header40(-2, 0, 24)) << Defect::BadDimensions;

        // A picture without pixels is still refused for what its headers get wrong.
        QTest::newRow("width 0, compression 4 (JPEG)") << Plain(bmp::header40(0, 2, 24, 4)) << Defect::BadCompression;
        QTest::newRow("height 0, 2 bpp") << Plain(bmp::header40(2, 0, 2)) << Defect::BadBitCount;
        // Each side is held to the limit by itself. The product is 0 here and would pass a check
        // of the area alone.
        QTest::newRow("width 0, height 16385") << Plain(bmp::header40(0, 16385, 24)) << Defect::TooLarge;
        QTest::newRow("height 0, palette of 2 with one entry missing")
            << bmp::file(bmp::header40(2, 0, 8, bmp::RGB, 2), Greys(1), "") << Defect::TruncatedHeader;
        QTest::newRow("width 0, pixel data offset past the end")
            << WithU32(Plain(bmp::header40(0, 2, 24)), 10, 71) << Defect::BadDataOffset;

        QTest::newRow("width 100000") << Plain(bmp::header40(100000, 2, 24)) << Defect::TooLarge;
        QTest::newRow("width 16385") << Plain(bmp::header40(16385, 1, 24)) << Defect::TooLarge;
        // -2^31 has no positive counterpart in 32 bits, so turning the sign around in that type
        // would overflow.
        QTest::newRow("height -2^31") << Plain(bmp::header40(2, INT32_MIN, 24)) << Defect::TooLarge;
        QTest::newRow("height 2^31 - 1") << Plain(bmp::header40(2, INT32_MAX, 24)) << Defect::TooLarge;
        // Both sides are just within the limit, but 16384 x 16384 x 4 bytes is 1 GiB, against the
        // 64 MiB of 4096 x 4096.
        QTest::newRow("16384 x 16384, 32 bpp") << Plain(bmp::header40(16384, 16384, 32)) << Defect::TooLarge;
        // One more column adds 4096 pixels, or 16 KiB decoded. The stream is a valid one, so
        // nothing but the size can refuse this file.
        QTest::newRow("one pixel over the decoded size limit")
            << Rle8(bmp::bytes({0, 1}), 4097, 4096) << Defect::TooLarge;
        // Sides are unsigned 16-bit numbers in this header. Read as signed, 0xFFFF would be -1 and
        // come out as BadDimensions.
        QTest::newRow("12-byte header with width 0xFFFF")
            << bmp::file(bmp::header12(0xFFFF, 2, 24), "", Pixels2x2x24) << Defect::TooLarge;

        // All 257 entries are really there, so the count itself is the fault: 8 bits can only name
        // 256.
        QTest::newRow("257 palette entries")
            << bmp::file(bmp::header40(1, 1, 8, bmp::RGB, 257), Greys(257), bmp::row({0})) << Defect::BadPalette;
        // Four bytes for each of these entries do not fit in 32 bits, so the count must be bounded
        // before a byte size is worked out from it.
        QTest::newRow("0xFFFFFFFF palette entries")
            << bmp::file(bmp::header40(1, 1, 8, bmp::RGB, 0xFFFFFFFF), Greys(256), bmp::row({0}))
            << Defect::BadPalette;

        // The rest of the file is complete and valid, so the masks are the only thing that can
        // refuse it.
        auto masks32 = [](std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
            return bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS), bmp::masks(red, green, blue), bmp::u32(0));
        };
        // The mask has bits 8 to 11 and 16 to 23 but not 12 to 15. Green is left 0 so that no
        // overlap can be the reason.
        QTest::newRow("red mask with a gap") << masks32(0x00FF0F00, 0, 0x0000FF) << Defect::BadMasks;
        QTest::newRow("green mask of two bits apart") << masks32(0xFF0000, 0x000101, 0) << Defect::BadMasks;
        // Both masks are unbroken, but 0xFF8000 reaches down to bit 15, which is also the top bit
        // of 0x00FF00.
        QTest::newRow("red and green masks sharing a bit") << masks32(0xFF8000, 0x00FF00, 0x0000FF) << Defect::BadMasks;
        QTest::newRow("green and blue masks the same") << masks32(0xFF0000, 0x0000FF, 0x0000FF) << Defect::BadMasks;
        QTest::newRow("red mask of all ones") << masks32(0xFFFFFFFF, 0x00FF00, 0x0000FF) << Defect::BadMasks;

        QTest::newRow("pixel data offset 0") << WithU32(good, 10, 0) << Defect::BadDataOffset;
        QTest::newRow("pixel data offset inside the info header") << WithU32(good, 10, 40) << Defect::BadDataOffset;
        QTest::newRow("pixel data offset inside the palette")
            << WithU32(bmp::file(bmp::header40(1, 1, 8, bmp::RGB, 2), Greys(2), bmp::row({0})), 10, 58)
            << Defect::BadDataOffset;
        // The masks fill bytes 54 to 65. Offset 54 would be right for a plain 40-byte header, so
        // this shows that the masks are counted as part of the headers.
        QTest::newRow("pixel data offset inside the bit masks")
            << WithU32(bmp::file(bmp::header40(1, 1, 32, bmp::BITFIELDS), bmp::masks(0xFF0000, 0xFF00, 0xFF),
                                 bmp::u32(0)),
                       10, 54)
            << Defect::BadDataOffset;
        // An offset of 71 lies beyond the 70 bytes. One equal to the length is not a bad offset:
        // the file cut to 54 bytes below is TruncatedPixels.
        QTest::newRow("pixel data offset past the end") << WithU32(good, 10, 71) << Defect::BadDataOffset;
        QTest::newRow("pixel data offset 0xFFFFFFFF") << WithU32(good, 10, 0xFFFFFFFF) << Defect::BadDataOffset;

        QTest::newRow("last row missing") << Cut(good, 62) << Defect::TruncatedPixels;
        // The padding of the last row must be there too, even though it holds no pixel.
        QTest::newRow("last row's padding missing") << Cut(good, 69) << Defect::TruncatedPixels;
        QTest::newRow("no pixel data at all") << Cut(good, 54) << Defect::TruncatedPixels;
        // From 58 on there are 12 bytes left of the 16 needed.
        QTest::newRow("gap before the pixels leaves them short")
            << WithU32(good, 10, 58) << Defect::TruncatedPixels;
        QTest::newRow("4096 x 4096, 1 bpp, no pixels")
            << bmp::file(bmp::header40(4096, 4096, 1), bmp::palette({0, 0xFFFFFF}), "") << Defect::TruncatedPixels;

        QTest::newRow("RLE8 empty stream") << Rle8("") << Defect::BrokenRle;
        // The last row is full, but neither 0, 0 nor 0, 1 closes it, and a full row does not end
        // the stream by itself.
        QTest::newRow("RLE8 missing end of bitmap")
            << Rle8(bmp::bytes({2, 1,  0, 0,  2, 0})) << Defect::BrokenRle;
        QTest::newRow("RLE8 cut inside an escape") << Rle8(bmp::bytes({2, 1,  0})) << Defect::BrokenRle;
        // A run never goes on into the next row: three pixels do not fit a width of 2.
        QTest::newRow("RLE8 run past the row") << Rle8(bmp::bytes({3, 1,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 second run past the row")
            << Rle8(bmp::bytes({1, 1,  2, 1,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 absolute run past the row")
            << Rle8(bmp::bytes({0, 3, 1, 1, 1, 0,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 absolute run cut short")
            << Rle8(bmp::bytes({0, 4, 1, 1}), 4, 1) << Defect::BrokenRle;
        // The 0 meant to begin the end code is taken for the pad byte, which leaves a lone 1, half
        // a code.
        QTest::newRow("RLE8 absolute run missing its pad")
            << Rle8(bmp::bytes({0, 3, 1, 1, 1,  0, 1}), 3, 1) << Defect::BrokenRle;
        QTest::newRow("RLE8 jump below the last row")
            << Rle8(bmp::bytes({0, 2, 0, 2,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 jump past the right edge")
            << Rle8(bmp::bytes({0, 2, 3, 0,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 jump by 255 rows") << Rle8(bmp::bytes({0, 2, 0, 255,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 jump cut short") << Rle8(bmp::bytes({0, 2, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE8 run after a jump to the right edge")
            << Rle8(bmp::bytes({0, 2, 2, 0,  1, 1,  0, 1})) << Defect::BrokenRle;
        // Two ends of line only lead to row 2 of rows 0 to 2, which is still open when the bytes
        // run out.
        QTest::newRow("RLE8 stream ending before its last row")
            << Rle8(bmp::bytes({0, 0,  0, 0}), 2, 3) << Defect::BrokenRle;
        QTest::newRow("RLE4 run past the row") << Rle4(bmp::bytes({3, 0x11,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE4 absolute run past the row")
            << Rle4(bmp::bytes({0, 3, 0x11, 0x10,  0, 1})) << Defect::BrokenRle;
        QTest::newRow("RLE4 absolute run missing its pad")
            << Rle4(bmp::bytes({0, 5, 0x11, 0x11, 0x10,  0, 1}), 5, 1) << Defect::BrokenRle;
    }

    void refusesDefects()
    {
        QFETCH(std::string, file);
        QFETCH(Defect, defect);
        // Only the defect is compared; what the header holds after a refusal is left open.
        QCOMPARE(NameOf(BitmapFile::CheckBitmap(file).defect), NameOf(defect));
    }

    void readsMasks_data()
    {
        QTest::addColumn<std::uint32_t>("mask");
        QTest::addColumn<int>("shift");
        QTest::addColumn<int>("bits");

        QTest::newRow("red of 5-5-5") << 0x7C00u << 10 << 5;
        QTest::newRow("green of 5-6-5") << 0x07E0u << 5 << 6;
        QTest::newRow("lowest bit") << 0x1u << 0 << 1;
        QTest::newRow("highest bit") << 0x80000000u << 31 << 1;
        QTest::newRow("top byte") << 0xFF000000u << 24 << 8;
        // The widest mask is a case of its own, since shifting a 32-bit value by 32 is undefined
        // in C++.
        QTest::newRow("all 32 bits") << 0xFFFFFFFFu << 0 << 32;
        QTest::newRow("no bits") << 0x0u << 0 << 0;
        // Bits 0, 2, 8 and 10 are not one unbroken group, so the mask is reported with 0 bits,
        // just like an empty one.
        QTest::newRow("a gap") << 0x0505u << 0 << 0;
    }

    void readsMasks()
    {
        QFETCH(std::uint32_t, mask);
        QFETCH(int, shift);
        QFETCH(int, bits);
        const BitmapFile::ChannelMask m = BitmapFile::ReadMask(mask);
        QCOMPARE(m.bits, bits);
        // Without bits there is no meaningful shift, so the 0 in those rows is only a filler.
        if (bits > 0)
            QCOMPARE(m.shift, shift);
    }

    void expandsChannel_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("expanded");

        QTest::newRow("5 bits: 0 stays 0") << 0 << 5 << 0;
        QTest::newRow("5 bits: 31 is full") << 31 << 5 << 255;
        // The channel is scaled by 255 / (2^bits - 1) and rounded: 16 x 255 / 31 is 131.6, so 132.
        // Shifting left by 3 would give 128 here and only 248 for a full 31.
        QTest::newRow("5 bits: 16 just over half") << 16 << 5 << 132;
        QTest::newRow("6 bits: 63 is full") << 63 << 6 << 255;
        QTest::newRow("6 bits: 1 rounds to 4") << 1 << 6 << 4;
        QTest::newRow("4 bits: 8") << 8 << 4 << 136;
        QTest::newRow("1 bit: set is full") << 1 << 1 << 255;
        QTest::newRow("8 bits unchanged") << 128 << 8 << 128;
    }

    void expandsChannel()
    {
        QFETCH(int, value);
        QFETCH(int, bits);
        QFETCH(int, expanded);
        QCOMPARE(int(BitmapFile::ExpandChannel(static_cast<std::uint32_t>(value), bits)), expanded);
    }

    // A file that holds exactly what its headers promise is refused when cut anywhere: every
    // prefix lacks a header field, a palette entry, pixels or the stream's end code. Run under
    // the address sanitizer this also shows that no cut makes the checks read past the end.
    void refusesEveryCut_data()
    {
        QTest::addColumn<std::string>("file");

        // A row for this table must have no byte to spare. A trailer, or anything behind an end
        // code, would let a shorter cut pass, and so would an empty picture that still carries
        // pixel bytes.
        QTest::newRow("24 bpp") << Plain(bmp::header40(2, 2, 24));
        QTest::newRow("1 bpp") << bmp::file(bmp::header40(2, 2, 1), bmp::palette({0, 0xFFFFFF}),
                                            bmp::row({0x40}) + bmp::row({0x80}));
        QTest::newRow("16 bpp, bit fields")
            << bmp::file(bmp::header40(1, 1, 16, bmp::BITFIELDS), bmp::masks(0xF800, 0x07E0, 0x001F),
                         bmp::row(bmp::u16(0xF800)));
        QTest::newRow("12-byte header, 8 bpp")
            << bmp::file(bmp::header12(1, 1, 8), std::string(256 * 3, '\x7F'), bmp::row({5}));
        // The stream steps to column 1 and draws one pixel, closes the row, then draws three
        // pixels with a pad and ends. Cut before the final 0, 1, the last row is full but not
        // closed, so it is refused.
        QTest::newRow("RLE8 with a jump and an absolute run")
            << Rle8(bmp::bytes({0, 2, 1, 0,  1, 1,  0, 0,  0, 3, 1, 0, 1, 0,  0, 1}), 3, 2);
        QTest::newRow("RLE4 with an absolute run") << Rle4(bmp::bytes({0, 3, 0x10, 0x10,  0, 1}), 3, 1);
        QTest::newRow("height 0, 8 bpp with its palette")
            << bmp::file(bmp::header40(2, 0, 8, bmp::RGB, 2), Greys(2), "");
    }

    void refusesEveryCut()
    {
        QFETCH(std::string, file);
        // The whole file has to pass first; if it were broken anyway, refusing its cuts would
        // prove nothing.
        QCOMPARE(NameOf(BitmapFile::CheckBitmap(file).defect), NameOf(Defect::None));
        for (std::size_t length = 0; length < file.size(); ++length) {
            const Defect defect = BitmapFile::CheckBitmap(std::string_view(file).substr(0, length)).defect;
            if (defect == Defect::None)
                QFAIL(qPrintable(QString("accepted when cut to %1 of %2 bytes").arg(length).arg(file.size())));
        }
    }
};

// The checks need nothing but bytes, so no application object is created. The class is defined in
// a source file, which is why the moc output has to be included after it.
QTEST_APPLESS_MAIN(tst_BitmapFile)
#include "tst_BitmapFile.moc"

#include "BitmapDecoder.h"

#include <algorithm>
#include <string>

#include <QIODevice>
#include <QImageReader>

#include "BitmapFile.h"
#include "Exceptions.h"

namespace {

[[noreturn]] void ThrowInvalidBitmap()
{
    throw EInvalidGraphic(String(SInvalidBitmap));
}

// Lowers Qt's image allocation limit for one decode and puts the caller's limit back after.
// The checks already bound the size; this keeps the decoder itself from going further.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : previous_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(previous_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int previous_;
};

// Qt's reader (6.4) makes a channel narrower than 8 bits into 8 by shifting it up, so the white
// of a 16-bit picture came out as #F8F8F8 on the white window, and it gives 0 for a channel
// wider than 8 bits. So the masks go to the reader cut to their top 8 bits, and a narrower
// channel is spread over 0..255 afterwards. Newer readers spread it themselves; going by the
// top bits of what they give works for both.
std::uint32_t NarrowMask(std::uint32_t mask)
{
    const BitmapFile::ChannelMask m = BitmapFile::ReadMask(mask);
    if (m.bits <= 8)
        return mask;
    return 0xFFu << (m.shift + m.bits - 8);
}

void SpreadNarrowChannels(QImage& image, const BitmapFile::Header& h)
{
    if (image.format() != QImage::Format_RGB32)
        return;
    const int bits[3] = {BitmapFile::ReadMask(NarrowMask(h.redMask)).bits,
                         BitmapFile::ReadMask(NarrowMask(h.greenMask)).bits,
                         BitmapFile::ReadMask(NarrowMask(h.blueMask)).bits};
    if (std::all_of(std::begin(bits), std::end(bits), [](int b) { return b == 0 || b == 8; }))
        return;
    std::uint8_t spread[3][256];
    for (int c = 0; c < 3; ++c) {
        for (std::uint32_t v = 0; v < 256; ++v)
            spread[c][v] = bits[c] > 0 && bits[c] < 8 ? BitmapFile::ExpandChannel(v >> (8 - bits[c]), bits[c])
                                                      : static_cast<std::uint8_t>(v);
    }
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgb(spread[0][qRed(p)], spread[1][qGreen(p)], spread[2][qBlue(p)]);
        }
    }
}

// The file as Qt's reader reads it: the headers from a copy that may be changed for the reader,
// the rest from the file, in the parts the reader asks for. Small reads go through a buffer, as
// a run-length stream is read a byte at a time. Remembers a file that gave fewer bytes than
// its size said (it shrank, or reading failed).
class FileDevice final : public QIODevice {
public:
    FileDevice(const std::string& head, BitmapFile::ByteSource& file) : head_(head), file_(file) {}
    bool isSequential() const override { return false; }
    qint64 size() const override { return static_cast<qint64>(file_.Size()); }
    bool seek(qint64 pos) override
    {
        at_ = static_cast<std::uint64_t>(pos);
        return QIODevice::seek(pos);
    }
    bool CameShort() const { return short_; }

protected:
    qint64 readData(char* to, qint64 most) override
    {
        const std::uint64_t end = std::min(file_.Size(), at_ + static_cast<std::uint64_t>(std::max<qint64>(most, 0)));
        const std::uint64_t start = at_;
        if (at_ < head_.size() && at_ < end) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(head_.size(), end) - at_);
            std::copy_n(head_.data() + at_, n, to);
            at_ += n;
        }
        while (at_ < end) {
            const std::size_t got = fromFile(to + (at_ - start), static_cast<std::size_t>(end - at_));
            if (got == 0)
                break;
            at_ += got;
        }
        return static_cast<qint64>(at_ - start);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr std::size_t BufferBytes = 64 * 1024;

    // Up to n bytes at at_ (all inside the file's size); 0 where the file gave none.
    std::size_t fromFile(char* to, std::size_t n)
    {
        if (n >= BufferBytes)
            return take(file_.ReadAt(at_, to, n), n);
        if (at_ < bufferAt_ || at_ >= bufferAt_ + buffered_) {
            buffer_.resize(BufferBytes);
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(BufferBytes, file_.Size() - at_));
            bufferAt_ = at_;
            buffered_ = take(file_.ReadAt(at_, buffer_.data(), wanted), wanted);
        }
        const std::size_t count = std::min<std::size_t>(n, static_cast<std::size_t>(bufferAt_ + buffered_ - at_));
        std::copy_n(buffer_.data() + (at_ - bufferAt_), count, to);
        return count;
    }
    std::size_t take(std::size_t got, std::size_t wanted)
    {
        short_ = short_ || got < wanted;
        return got;
    }

    const std::string& head_;
    BitmapFile::ByteSource& file_;
    std::uint64_t at_ = 0;
    std::string buffer_;
    std::uint64_t bufferAt_ = 0;
    std::size_t buffered_ = 0;
    bool short_ = false;
};

}  // namespace

QImage DecodeBitmap(std::string_view bytes)
{
    BitmapFile::MemorySource source(bytes);
    return DecodeBitmap(source);
}

QImage DecodeBitmap(BitmapFile::ByteSource& file)
{
    if (file.Size() == 0)
        return QImage();
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), BitmapFile::HeadBytes)), '\0');
    head.resize(file.ReadAt(0, head.data(), head.size()));
    const BitmapFile::CheckResult check = BitmapFile::CheckHeaders(head, file.Size());
    if (!check.Ok())
        ThrowInvalidBitmap();
    const BitmapFile::Header& h = check.header;
    if (h.width == 0 || h.height == 0)
        return QImage();  // no pixels: an empty picture, as for a file of zero bytes
    const bool rle = h.compression == BitmapFile::CompressionRle8 ||
                     h.compression == BitmapFile::CompressionRle4;
    if (rle && !BitmapFile::RleStreamSound(file, h))
        ThrowInvalidBitmap();

    // A palette longer than the pixels can index: Qt's reader would try to store every entry
    // and warn once for each one past the last index. Tell it only as many as are used.
    constexpr std::size_t coloursUsedAt = BitmapFile::FileHeaderBytes + 32;
    if (h.headerSize == 40 && h.bitCount <= 8 && h.colours > (1u << h.bitCount)) {
        const std::uint32_t used = 1u << h.bitCount;
        for (int byte = 0; byte < 4; ++byte)
            head[coloursUsedAt + byte] = static_cast<char>(used >> (8 * byte));
    }
    if (h.compression == BitmapFile::CompressionBitFields) {
        const std::uint32_t masks[3] = {NarrowMask(h.redMask), NarrowMask(h.greenMask), NarrowMask(h.blueMask)};
        for (int i = 0; i < 3; ++i) {
            for (int byte = 0; byte < 4; ++byte)
                head[BitmapFile::FileHeaderBytes + h.headerSize + 4 * i + byte] = static_cast<char>(masks[i] >> (8 * byte));
        }
    }

    FileDevice device(head, file);
    if (!device.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        ThrowInvalidBitmap();
    QImageReader reader(&device, "bmp");
    reader.setAutoDetectImageFormat(false);  // the BMP reader or nothing
    const AllocationLimit limit(static_cast<int>(BitmapFile::MaxPixelBytes >> 20));

    QImage image;
    if (rle) {
        // A run-length stream may jump over pixels, and the reader leaves those as whatever
        // memory held. Given a picture of the right size and format it decodes into that one,
        // so hand it one cleared to palette entry 0.
        image = QImage(h.width, h.height, QImage::Format_Indexed8);
        if (image.isNull())
            ThrowInvalidBitmap();
        image.fill(0);
    }
    if (!reader.read(&image) || image.width() != h.width || image.height() != h.height || device.CameShort())
        ThrowInvalidBitmap();

    SpreadNarrowChannels(image, h);

    // Give every index the pixels can hold a colour (black beyond the file's palette), so that
    // drawing and reading pixels agree on indices the file did not define.
    if (image.colorCount() > 0) {
        const int wanted = 1 << std::min<int>(h.bitCount, 8);
        if (image.colorCount() < wanted) {
            QList<QRgb> table = image.colorTable();
            table.resize(wanted, qRgb(0, 0, 0));
            image.setColorTable(table);
        }
    }
    return image;
}

#include "TPicture.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "BitmapFile.h"
#include "private/TPicture_p.h"

namespace {

[[noreturn]] void ThrowInvalidBitmap()
{
    throw EInvalidGraphic(String(SInvalidBitmap));
}

[[noreturn]] void ThrowOpenError(const String& fileName)
{
    throw EFOpenError(FormatMessage(SFOpenError, {fileName}));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads a whole picture file. Opening never waits (O_NONBLOCK: a FIFO without a writer opens at
// once) and only a regular file is read, so a directory, a FIFO or a device is an open error
// rather than a hang or an endless read. A file over the size limit is refused before reading,
// and again if it grows while being read.
std::string ReadPictureFile(const String& fileName)
{
    FileDescriptor fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        ThrowOpenError(fileName);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        ThrowOpenError(fileName);
    if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > BitmapFile::MaxFileBytes)
        ThrowInvalidBitmap();

    std::string bytes;
    bytes.resize(static_cast<std::size_t>(st.st_size) + 1);  // one more byte notices growth
    std::size_t got = 0;
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > BitmapFile::MaxFileBytes)
                ThrowInvalidBitmap();
            bytes.resize(std::min(bytes.size() * 2, BitmapFile::MaxFileBytes + 1));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowOpenError(fileName);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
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

}  // namespace

QImage DecodeBitmap(std::string_view bytes)
{
    if (bytes.empty())
        return QImage();
    const BitmapFile::CheckResult check = BitmapFile::CheckBitmap(bytes);
    if (!check.Ok())
        ThrowInvalidBitmap();
    const BitmapFile::Header& h = check.header;

    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        ThrowInvalidBitmap();
    QImageReader reader(&buffer, "bmp");
    reader.setAutoDetectImageFormat(false);  // the BMP reader or nothing
    const AllocationLimit limit(static_cast<int>(BitmapFile::MaxPixelBytes >> 20));

    QImage image;
    const bool rle = h.compression == BitmapFile::CompressionRle8 ||
                     h.compression == BitmapFile::CompressionRle4;
    if (rle) {
        // A run-length stream may jump over pixels, and the reader leaves those as whatever
        // memory held. Given a picture of the right size and format it decodes into that one,
        // so hand it one cleared to palette entry 0.
        image = QImage(h.width, h.height, QImage::Format_Indexed8);
        if (image.isNull())
            ThrowInvalidBitmap();
        image.fill(0);
    }
    if (!reader.read(&image) || image.width() != h.width || image.height() != h.height)
        ThrowInvalidBitmap();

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

TPicture::TPicture() : data_(std::make_unique<TPictureData>()) {}

TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const String& fileName)
{
    const std::string bytes = ReadPictureFile(fileName);
    LoadFromData(bytes);
}

void TPicture::LoadFromData(std::string_view bytes)
{
    QImage decoded = DecodeBitmap(bytes);
    data_->image.swap(decoded);
    if (OnChange)
        OnChange();
}

int TPicture::Width() const { return data_->image.width(); }

int TPicture::Height() const { return data_->image.height(); }

bool TPicture::Empty() const { return data_->image.isNull(); }

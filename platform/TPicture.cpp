#include "TPicture.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>

#include "BitmapFile.h"
#include "private/RegularFile.h"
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

// A picture file read in the parts the decoder asks for, up to the size it had when opened.
class PictureFile final : public BitmapFile::ByteSource {
public:
    explicit PictureFile(RegularFile& file) : file_(file) {}
    std::uint64_t Size() const override { return file_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, char* to, std::size_t n) override
    {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(n, Size() - std::min(offset, Size())));
        const RegularFile::Part part = file_.ReadAt(offset, to, want);
        failed_ = failed_ || part.failed;
        return part.bytes;
    }
    bool Failed() const { return failed_; }

private:
    RegularFile& file_;
    bool failed_ = false;
};

// After a load, good or refused, the C library gives back to the system what the load's buffers
// left free in its heap: a big picture would otherwise keep its memory for the rest of the run.
struct GiveBackMemory {
    GiveBackMemory() = default;
    GiveBackMemory(const GiveBackMemory&) = delete;
    GiveBackMemory& operator=(const GiveBackMemory&) = delete;
    ~GiveBackMemory() { malloc_trim(0); }
};

}  // namespace

const QImage& TPictureData::Of(const TPicture& picture) { return picture.data_->image; }

TPicture::TPicture() : data_(std::make_unique<TPictureData>()) {}

TPicture::~TPicture() = default;

void TPicture::LoadFromFile(const String& fileName)
{
    const GiveBackMemory giveBack;
    // Only a regular file, opened without waiting, so a directory, a FIFO or a device is an open
    // error rather than a hang or an endless read.
    RegularFile file(fileName.c_str());
    if (!file.IsOpen())
        ThrowOpenError(fileName);
    if (file.Size() > BitmapFile::MaxFileBytes)
        ThrowInvalidBitmap();
    PictureFile source(file);
    QImage decoded;
    try {
        decoded = DecodeBitmap(source);
    } catch (const EInvalidGraphic&) {
        if (source.Failed())
            ThrowOpenError(fileName);
        throw;
    }
    data_->image.swap(decoded);
    if (OnChange)
        OnChange();
}

void TPicture::LoadFromData(std::string_view bytes)
{
    const GiveBackMemory giveBack;
    QImage decoded = DecodeBitmap(bytes);
    data_->image.swap(decoded);
    if (OnChange)
        OnChange();
}

int TPicture::Width() const { return data_->image.width(); }

int TPicture::Height() const { return data_->image.height(); }

bool TPicture::Empty() const { return data_->image.isNull(); }

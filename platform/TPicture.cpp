#include "TPicture.h"

#include <string>
#include <utility>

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

// Reads a whole picture file: only a regular file, opened without waiting, so a directory, a
// FIFO or a device is an open error rather than a hang or an endless read. A file over the
// size limit is refused before reading, and again if it grows while being read.
std::string ReadPictureFile(const String& fileName)
{
    RegularFile file(fileName.c_str());
    if (!file.IsOpen())
        ThrowOpenError(fileName);
    if (file.Size() > BitmapFile::MaxFileBytes)
        ThrowInvalidBitmap();
    RegularFile::Contents contents = file.Read(BitmapFile::MaxFileBytes);
    if (contents.readFailed)
        ThrowOpenError(fileName);
    if (contents.bytes.size() > BitmapFile::MaxFileBytes)
        ThrowInvalidBitmap();
    return std::move(contents.bytes);
}

}  // namespace

const QImage& TPictureData::Of(const TPicture& picture) { return picture.data_->image; }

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

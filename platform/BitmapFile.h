// Structural checks of a BMP file, done on the bytes before any decoder sees them. The decoder
// (Qt's BMP reader) is lenient: it fills a picture from a file too short for its pixel data,
// follows a data offset past the end of the file, and falls out of step on a run-length stream
// that overruns its rows, and in all these cases it still reports success with a picture
// partly made of whatever memory held. These checks turn every such file into a refusal, and
// bound the picture's size before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ByteSource.h"

namespace BitmapFile {

// The largest picture file read at all; a larger one is an invalid bitmap. A 32-bit picture at
// the largest decoded size below needs 64 MiB of pixel data plus its headers.
inline constexpr std::size_t MaxFileBytes = 65 * 1024 * 1024;
// The longest side accepted, in pixels.
inline constexpr std::int64_t MaxSide = 16384;
// The largest decoded picture, counted at 4 bytes per pixel whatever the file's depth.
inline constexpr std::int64_t MaxPixelBytes = 64 * 1024 * 1024;

// The file header's size; the information header follows it.
inline constexpr std::size_t FileHeaderBytes = 14;
// The most that the headers, the bit masks and the palette take together: the start of a file
// that its header checks read.
inline constexpr std::size_t HeadBytes = FileHeaderBytes + 40 + 3 * 4 + 256 * 4;

// Values of the information header's compression field.
inline constexpr std::uint32_t CompressionNone = 0;
inline constexpr std::uint32_t CompressionRle8 = 1;
inline constexpr std::uint32_t CompressionRle4 = 2;
inline constexpr std::uint32_t CompressionBitFields = 3;

// Why a file was refused. Every value but None makes the file an invalid bitmap.
enum class Defect {
    None,
    TooShort,             // fewer than 18 bytes: no room for the information header's size
    FileTooLarge,         // more than MaxFileBytes
    BadSignature,         // does not begin with "BM"
    UnsupportedHeader,    // information header size other than 12 or 40
    TruncatedHeader,      // the information header, the bit masks or the palette is cut short
    BadPlanes,            // plane count other than 1
    BadBitCount,          // bits per pixel other than 1, 4, 8, 16, 24, 32
    BadCompression,       // unknown compression, or one that does not fit the bit count
    BadDimensions,        // negative width (a negative height means rows stored top-down)
    TooLarge,             // a side over MaxSide, or more than MaxPixelBytes decoded
    BadPalette,           // more than 256 palette entries
    BadMasks,             // a bit field mask with a gap in it, or two masks sharing a bit
    BadDataOffset,        // pixel data said to start inside the headers or past the end
    TruncatedPixels,      // uncompressed pixel data shorter than the rows need
    BrokenRle,            // a run-length stream that runs out, overruns a row or leaves the picture
};

// What the checks learnt from the headers.
struct Header {
    std::uint32_t headerSize = 0;    // 12 or 40
    std::uint32_t dataOffset = 0;    // from the start of the file
    std::int32_t width = 0;          // pixels; 0 for an empty picture
    std::int32_t height = 0;         // rows; 0 for an empty picture
    bool topDown = false;            // the header gave a negative height
    std::uint16_t bitCount = 0;
    std::uint32_t compression = CompressionNone;  // always CompressionNone for a 12-byte header
    std::uint32_t colours = 0;       // palette entries (0 above 8 bits per pixel)
    // Where red, green and blue lie in a pixel of 16 bits or more: the file's bit masks, or
    // the fixed 5-5-5 and 8-8-8 layouts without them. All 0 for palette pictures.
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
};

struct CheckResult {
    Defect defect = Defect::None;
    Header header;                   // filled as far as the checks got
    bool Ok() const { return defect == Defect::None; }
};

// Checks what the headers tell, before any pixel is read: head is the file's first
// min(fileSize, HeadBytes) bytes. Uncompressed pixel data must fit in fileSize; a run-length
// stream is left to RleStreamSound. An empty file is not a bitmap to check: callers treat it as
// an empty picture before calling this (it reports TooShort). A file whose headers give a width
// or a height of 0 passes as an empty picture when its headers are whole and its data offset
// lies in the file; it has no pixel data to check. Allocates nothing.
CheckResult CheckHeaders(std::string_view head, std::uint64_t fileSize);

// Whether the run-length stream of a picture whose headers passed reads to its end inside the
// picture, walked in parts from source without writing pixels. Linear in the stream's length.
bool RleStreamSound(ByteSource& source, const Header& header);

// Both checks on a whole file's bytes.
CheckResult CheckBitmap(std::string_view bytes);

// A colour channel's mask: the lowest bit it covers and how many bits, when they are one
// unbroken run (a mask of 0 or one with gaps has bits 0).
struct ChannelMask {
    int shift = 0;
    int bits = 0;
};
ChannelMask ReadMask(std::uint32_t mask);

// The 8-bit value of a channel stored in `bits` bits (1 to 8): 0 stays 0 and the largest
// stored value becomes 255, so white stays white whatever the depth.
inline std::uint8_t ExpandChannel(std::uint32_t value, int bits)
{
    const std::uint32_t top = (1u << bits) - 1;
    return static_cast<std::uint8_t>((value * 255 + top / 2) / top);
}

// A short English description of a defect, for diagnostics and test output.
std::string_view DefectName(Defect defect);

// Bytes of one stored row: width * bitCount bits, padded to a multiple of 4 bytes.
inline std::int64_t RowStride(std::int64_t width, int bitCount)
{
    return (width * bitCount + 31) / 32 * 4;
}

}  // namespace BitmapFile

#include "BitmapFile.h"


namespace BitmapFile {

namespace {

constexpr std::size_t InfoSizeOffset = 14;  // where the information header, and its size, begins

std::uint16_t U16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

std::uint32_t U32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(U16(b, at)) | static_cast<std::uint32_t>(U16(b, at + 2)) << 16;
}

bool BitCountKnown(std::uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool CompressionFits(std::uint32_t compression, std::uint16_t bits)
{
    switch (compression) {
    case CompressionNone: return true;
    case CompressionRle8: return bits == 8;
    case CompressionRle4: return bits == 4;
    case CompressionBitFields: return bits == 16 || bits == 32;
    default: return false;
    }
}

}  // namespace

// Walks a run-length stream the way the decoder reads it, without writing pixels. The stream
// must end with its end-of-bitmap code or with the end-of-line code of the last row; every run
// must fit in what is left of its row and every jump must stay inside the picture. The decoder
// clips an overlong run, and for an absolute run that means it reads the rest of the run as
// commands, so such a stream cannot be decoded as written.
bool RleStreamSound(ByteSource& source, const Header& h)
{
    StreamReader stream(source, h.dataOffset);
    const bool fourBits = h.compression == CompressionRle4;
    std::int64_t x = 0;
    std::int64_t y = 0;  // counted from the first row in the stream
    for (;;) {
        unsigned count = 0;
        unsigned code = 0;
        if (!stream.Pair(count, code))
            return false;  // ran out before the end code
        if (count > 0) {  // a run of `count` pixels of one value (two alternating for RLE4)
            if (x + count > h.width)
                return false;
            x += count;
            continue;
        }
        switch (code) {
        case 0:  // end of line
            x = 0;
            if (++y == h.height)
                return true;  // the decoder stops after the last row
            break;
        case 1:  // end of bitmap
            return true;
        case 2: {  // jump: so many pixels right and so many rows on
            unsigned right = 0;
            unsigned down = 0;
            if (!stream.Pair(right, down))
                return false;
            x += right;
            y += down;
            if (x > h.width || y >= h.height)
                return false;
            break;
        }
        default: {  // `code` pixels given one by one, padded to an even number of bytes
            if (x + code > h.width)
                return false;
            std::size_t bytes = fourBits ? (code + 1) / 2 : code;
            bytes += bytes & 1;
            if (!stream.Skip(bytes))
                return false;
            x += code;
            break;
        }
        }
    }
}

CheckResult CheckBitmap(std::string_view bytes)
{
    CheckResult r = CheckHeaders(bytes.substr(0, HeadBytes), bytes.size());
    const Header& h = r.header;
    const bool rle = h.compression == CompressionRle8 || h.compression == CompressionRle4;
    if (r.Ok() && rle && h.width != 0 && h.height != 0) {
        MemorySource source(bytes);
        if (!RleStreamSound(source, h))
            r.defect = Defect::BrokenRle;
    }
    return r;
}

CheckResult CheckHeaders(std::string_view b, std::uint64_t fileSize)
{
    CheckResult r;
    Header& h = r.header;
    auto refuse = [&r](Defect d) {
        r.defect = d;
        return r;
    };

    if (fileSize > MaxFileBytes)
        return refuse(Defect::FileTooLarge);
    if (b.size() < InfoSizeOffset + 4)
        return refuse(Defect::TooShort);
    if (b[0] != 'B' || b[1] != 'M')
        return refuse(Defect::BadSignature);
    h.dataOffset = U32(b, 10);
    h.headerSize = U32(b, InfoSizeOffset);
    // Only the two headers whose every field this program understands. The later ones (108 and
    // 124 bytes) carry colour spaces and alpha masks that would be silently ignored.
    if (h.headerSize != 12 && h.headerSize != 40)
        return refuse(Defect::UnsupportedHeader);
    if (b.size() < FileHeaderBytes + h.headerSize)  // b holds all of the file up to HeadBytes
        return refuse(Defect::TruncatedHeader);

    const std::size_t p = InfoSizeOffset + 4;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint16_t planes = 0;
    std::uint32_t clrUsed = 0;
    if (h.headerSize == 12) {
        // The decoder reads these two as signed; anything it would see as negative is far over
        // MaxSide here, so both readings refuse the same files.
        width = U16(b, p);
        height = U16(b, p + 2);
        planes = U16(b, p + 4);
        h.bitCount = U16(b, p + 6);
    } else {
        width = static_cast<std::int32_t>(U32(b, p));
        height = static_cast<std::int32_t>(U32(b, p + 4));
        planes = U16(b, p + 8);
        h.bitCount = U16(b, p + 10);
        h.compression = U32(b, p + 12);
        clrUsed = U32(b, p + 28);
    }

    if (planes != 1)
        return refuse(Defect::BadPlanes);
    if (!BitCountKnown(h.bitCount))
        return refuse(Defect::BadBitCount);
    if (!CompressionFits(h.compression, h.bitCount))
        return refuse(Defect::BadCompression);

    h.topDown = height < 0;
    if (height < 0)
        height = -height;  // a 64-bit value, so even INT32_MIN turns positive
    if (width < 0)
        return refuse(Defect::BadDimensions);
    if (width > MaxSide || height > MaxSide || width * height * 4 > MaxPixelBytes)
        return refuse(Defect::TooLarge);
    h.width = static_cast<std::int32_t>(width);
    h.height = static_cast<std::int32_t>(height);

    // The bit masks and the palette follow the information header.
    std::uint64_t tableEnd = FileHeaderBytes + h.headerSize;
    if (h.compression == CompressionBitFields)
        tableEnd += 3 * 4;
    if (h.bitCount <= 8) {
        h.colours = clrUsed != 0 ? clrUsed : 1u << h.bitCount;
        if (h.colours > 256)
            return refuse(Defect::BadPalette);
        tableEnd += std::uint64_t{h.colours} * (h.headerSize == 12 ? 3 : 4);
    }
    if (tableEnd > b.size())
        return refuse(Defect::TruncatedHeader);

    if (h.compression == CompressionBitFields) {
        h.redMask = U32(b, FileHeaderBytes + h.headerSize);
        h.greenMask = U32(b, FileHeaderBytes + h.headerSize + 4);
        h.blueMask = U32(b, FileHeaderBytes + h.headerSize + 8);
        // A mask of 0 leaves its colour out; one with a gap, one that shares bits with another,
        // or one above a 16-bit pixel's bits describes no colour at all.
        for (std::uint32_t mask : {h.redMask, h.greenMask, h.blueMask}) {
            if (mask != 0 && ReadMask(mask).bits == 0)
                return refuse(Defect::BadMasks);
            if (h.bitCount == 16 && (mask >> 16) != 0)
                return refuse(Defect::BadMasks);
        }
        if ((h.redMask & h.greenMask) != 0 || (h.redMask & h.blueMask) != 0 || (h.greenMask & h.blueMask) != 0)
            return refuse(Defect::BadMasks);
    } else if (h.bitCount == 16) {
        h.redMask = 0x7C00;
        h.greenMask = 0x03E0;
        h.blueMask = 0x001F;
    } else if (h.bitCount > 16) {
        h.redMask = 0xFF0000;
        h.greenMask = 0x00FF00;
        h.blueMask = 0x0000FF;
    }

    // The decoder ignores an offset into the headers (it reads on from where the palette ends)
    // and follows one past the end (reading nothing); both mean the file is not what it says.
    if (h.dataOffset < tableEnd || h.dataOffset > fileSize)
        return refuse(Defect::BadDataOffset);

    // A picture of zero width or height has no pixels, so nothing after the headers is read.
    if (h.width == 0 || h.height == 0)
        return r;
    if (h.compression != CompressionRle8 && h.compression != CompressionRle4) {
        const std::int64_t needed = RowStride(width, h.bitCount) * height;
        if (static_cast<std::int64_t>(fileSize - h.dataOffset) < needed)
            return refuse(Defect::TruncatedPixels);
    }
    return r;
}

ChannelMask ReadMask(std::uint32_t mask)
{
    if (mask == 0)
        return {};
    ChannelMask m;
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++m.shift;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        ++m.bits;
    }
    if (mask != 0)
        return {};  // a gap, then more bits
    return m;
}

std::string_view DefectName(Defect defect)
{
    switch (defect) {
    case Defect::None: return "valid";
    case Defect::TooShort: return "shorter than 18 bytes";
    case Defect::FileTooLarge: return "file too large";
    case Defect::BadSignature: return "no BM signature";
    case Defect::UnsupportedHeader: return "unsupported information header size";
    case Defect::TruncatedHeader: return "headers or palette cut short";
    case Defect::BadPlanes: return "plane count not 1";
    case Defect::BadBitCount: return "unknown bit count";
    case Defect::BadCompression: return "unknown or unfitting compression";
    case Defect::BadDimensions: return "negative width";
    case Defect::TooLarge: return "picture too large";
    case Defect::BadPalette: return "more than 256 palette entries";
    case Defect::BadMasks: return "bit field masks with gaps, shared bits or bits beyond the pixel";
    case Defect::BadDataOffset: return "pixel data offset outside the file";
    case Defect::TruncatedPixels: return "pixel data cut short";
    case Defect::BrokenRle: return "broken run-length stream";
    }
    return "unknown defect";
}

}  // namespace BitmapFile

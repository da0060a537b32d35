// Builders for small BMP files, written field by field so that a test can change exactly one
// field and see what the loader makes of it. Shared by the picture tests and the fuzzing and
// corpus tools, so it depends on the standard library only.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace fixtures {

// Appends little-endian integers to a byte string.
inline void PutU8(std::string& out, std::uint8_t v) { out += static_cast<char>(v); }
inline void PutU16(std::string& out, std::uint16_t v)
{
    PutU8(out, static_cast<std::uint8_t>(v));
    PutU8(out, static_cast<std::uint8_t>(v >> 8));
}
inline void PutU32(std::string& out, std::uint32_t v)
{
    PutU16(out, static_cast<std::uint16_t>(v));
    PutU16(out, static_cast<std::uint16_t>(v >> 16));
}
inline void PutI32(std::string& out, std::int32_t v) { PutU32(out, static_cast<std::uint32_t>(v)); }

// Bytes given as numbers: Bytes({0x00, 0xff, 0x10}).
inline std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        PutU8(out, static_cast<std::uint8_t>(v));
    return out;
}

// One BMP file. The defaults make a valid 1 x 1 picture of 24 bits per pixel once `pixels`
// holds its one padded row.
struct BitmapFixture {
    // File header (14 bytes).
    std::string signature = "BM";             // 2 bytes, written as given (may be cut or wrong)
    std::optional<std::uint32_t> fileSize;    // default: the length of the built file
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::optional<std::uint32_t> dataOffset;  // default: just after the masks and the palette

    // Information header. 12 writes the old core layout (16-bit width and height, no compression
    // field, 3-byte palette entries); any other size writes the 40-byte layout, padded with zero
    // bytes up to `headerSize` or cut short at it.
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    std::int32_t height = 1;                  // negative: rows stored top-down
    std::uint16_t planes = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;            // 0 none, 1 RLE8, 2 RLE4, 3 bit fields
    std::uint32_t sizeImage = 0;
    std::int32_t xPelsPerMeter = 0;
    std::int32_t yPelsPerMeter = 0;
    std::uint32_t clrUsed = 0;
    std::uint32_t clrImportant = 0;

    std::vector<std::uint32_t> masks;         // bit fields, written right after the header
    std::vector<std::uint32_t> palette;       // 0xRRGGBB each, written as blue, green, red (, 0)
    std::string pixels;                       // rows bottom-up, each padded to 4 bytes; or RLE

    std::string Build() const
    {
        std::string info;
        PutU32(info, headerSize);
        if (headerSize == 12) {
            PutU16(info, static_cast<std::uint16_t>(width));
            PutU16(info, static_cast<std::uint16_t>(height));
            PutU16(info, planes);
            PutU16(info, bitCount);
        } else {
            PutI32(info, width);
            PutI32(info, height);
            PutU16(info, planes);
            PutU16(info, bitCount);
            PutU32(info, compression);
            PutU32(info, sizeImage);
            PutI32(info, xPelsPerMeter);
            PutI32(info, yPelsPerMeter);
            PutU32(info, clrUsed);
            PutU32(info, clrImportant);
            info.resize(headerSize, '\0');
        }
        for (std::uint32_t mask : masks)
            PutU32(info, mask);
        for (std::uint32_t rgb : palette) {
            PutU8(info, static_cast<std::uint8_t>(rgb));        // blue
            PutU8(info, static_cast<std::uint8_t>(rgb >> 8));   // green
            PutU8(info, static_cast<std::uint8_t>(rgb >> 16));  // red
            if (headerSize != 12)
                PutU8(info, 0);                                 // reserved
        }

        const std::uint32_t headers = static_cast<std::uint32_t>(14 + info.size());
        std::string out = signature;
        PutU32(out, fileSize.value_or(static_cast<std::uint32_t>(headers + pixels.size())));
        PutU16(out, reserved1);
        PutU16(out, reserved2);
        PutU32(out, dataOffset.value_or(headers));
        return out + info + pixels;
    }
};

// A picture of one colour, 24 bits per pixel, bottom-up: the plainest valid file.
inline BitmapFixture SolidBitmap(int width, int height, std::uint32_t rgb)
{
    BitmapFixture f;
    f.width = width;
    f.height = height;
    const int stride = (width * 3 + 3) / 4 * 4;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            PutU8(row, static_cast<std::uint8_t>(rgb));
            PutU8(row, static_cast<std::uint8_t>(rgb >> 8));
            PutU8(row, static_cast<std::uint8_t>(rgb >> 16));
        }
        row.resize(static_cast<std::size_t>(stride), '\0');
        f.pixels += row;
    }
    return f;
}

}  // namespace fixtures

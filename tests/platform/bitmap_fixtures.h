// Builders for small BMP files, one part at a time: the file header, an information header,
// the palette or the bit masks, and the pixel rows. A test puts a file together from these and
// writes the one field it is about by hand, so the reader sees which byte is wrong. Plain C++
// only, so that tools without Qt (the fuzzing seeds) can use it too.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace bmp {

// Little-endian integers and plain byte lists, as strings of bytes.
inline std::string u8(std::uint8_t v) { return std::string(1, static_cast<char>(v)); }
inline std::string u16(std::uint16_t v) { return u8(static_cast<std::uint8_t>(v)) + u8(static_cast<std::uint8_t>(v >> 8)); }
inline std::string u32(std::uint32_t v)
{
    return u16(static_cast<std::uint16_t>(v)) + u16(static_cast<std::uint16_t>(v >> 16));
}
inline std::string i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(static_cast<std::uint8_t>(v));
    return out;
}

inline constexpr std::uint32_t FileHeaderSize = 14;

// Values of the compression field.
inline constexpr std::uint32_t RGB = 0;
inline constexpr std::uint32_t RLE8 = 1;
inline constexpr std::uint32_t RLE4 = 2;
inline constexpr std::uint32_t BITFIELDS = 3;

// The 14-byte file header: signature, file size, two reserved words, offset of the pixel data.
inline std::string fileHeader(std::uint32_t fileSize, std::uint32_t dataOffset, std::string_view signature = "BM")
{
    return std::string(signature) + u32(fileSize) + u16(0) + u16(0) + u32(dataOffset);
}

// An information header in the 40-byte layout, its size field set to `size`, and padded with
// zero bytes or cut to that size: the way to write the 108-, 124- or 41-byte headers.
inline std::string infoHeader(std::uint32_t size, std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                              std::uint32_t compression = RGB, std::uint32_t coloursUsed = 0, std::uint16_t planes = 1)
{
    std::string h = u32(size)         // size of this header
                    + i32(width)      // pixels
                    + i32(height)     // rows; negative when stored top-down
                    + u16(planes)     // always 1
                    + u16(bitCount)   // 1, 4, 8, 16, 24 or 32
                    + u32(compression)
                    + u32(0)          // size of the pixel data (may be 0 unless compressed)
                    + i32(2835)       // horizontal resolution, pixels per metre (72 dpi)
                    + i32(2835)       // vertical resolution
                    + u32(coloursUsed)  // palette entries; 0: all that the bit count allows
                    + u32(0);         // important colours
    h.resize(size, '\0');
    return h;
}

// The 40-byte information header (BITMAPINFOHEADER).
inline std::string header40(std::int32_t width, std::int32_t height, std::uint16_t bitCount,
                            std::uint32_t compression = RGB, std::uint32_t coloursUsed = 0)
{
    return infoHeader(40, width, height, bitCount, compression, coloursUsed);
}

// The 12-byte core header (BITMAPCOREHEADER): 16-bit width and height, no compression field,
// and a palette of 3-byte entries after it.
inline std::string header12(std::uint16_t width, std::uint16_t height, std::uint16_t bitCount, std::uint16_t planes = 1)
{
    return u32(12) + u16(width) + u16(height) + u16(planes) + u16(bitCount);
}

// Palette entries given as 0xRRGGBB: blue, green, red and a zero byte each, or only the three
// colour bytes for the 12-byte header.
inline std::string palette(std::initializer_list<std::uint32_t> colours)
{
    std::string out;
    for (std::uint32_t rgb : colours)
        out += u8(static_cast<std::uint8_t>(rgb)) + u8(static_cast<std::uint8_t>(rgb >> 8)) +
               u8(static_cast<std::uint8_t>(rgb >> 16)) + u8(0);
    return out;
}
inline std::string palette3(std::initializer_list<std::uint32_t> colours)
{
    std::string out;
    for (std::uint32_t rgb : colours)
        out += u8(static_cast<std::uint8_t>(rgb)) + u8(static_cast<std::uint8_t>(rgb >> 8)) +
               u8(static_cast<std::uint8_t>(rgb >> 16));
    return out;
}

// The three bit masks that follow a 40-byte header with bit fields compression.
inline std::string masks(std::uint32_t red, std::uint32_t green, std::uint32_t blue)
{
    return u32(red) + u32(green) + u32(blue);
}

// One 24-bit pixel given as 0xRRGGBB: blue, green, red.
inline std::string bgr(std::uint32_t rgb)
{
    return u8(static_cast<std::uint8_t>(rgb)) + u8(static_cast<std::uint8_t>(rgb >> 8)) +
           u8(static_cast<std::uint8_t>(rgb >> 16));
}

// One stored row: the bytes given, padded with zero bytes to a multiple of four.
inline std::string row(std::string_view pixels)
{
    std::string out(pixels);
    out.resize((out.size() + 3) / 4 * 4, '\0');
    return out;
}
inline std::string row(std::initializer_list<int> pixels) { return row(bytes(pixels)); }

// A whole file: a file header whose size and data offset fit what follows, the information
// header, the palette or masks, and the pixel data.
inline std::string file(std::string_view info, std::string_view tables, std::string_view pixels)
{
    const auto offset = static_cast<std::uint32_t>(FileHeaderSize + info.size() + tables.size());
    return fileHeader(static_cast<std::uint32_t>(offset + pixels.size()), offset) + std::string(info) +
           std::string(tables) + std::string(pixels);
}

// A picture of one colour, 24 bits per pixel, rows bottom-up: the plainest valid file.
inline std::string solid(int width, int height, std::uint32_t rgb)
{
    std::string line;
    for (int x = 0; x < width; ++x)
        line += bgr(rgb);
    std::string pixels;
    for (int y = 0; y < height; ++y)
        pixels += row(line);
    return file(header40(width, height, 24), "", pixels);
}

}  // namespace bmp

// A picture file's bytes through the whole load: our header checks, then Qt's BMP reader.
// Anything may be refused with the program's own error; nothing may crash, hang or allocate
// without bound, and a refused load leaves the picture shown before it as it was.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "BitmapFile.h"
#include "TPicture.h"

namespace {

// A 1 x 1 white 24-bit picture: the one shown before each load.
constexpr char shownBeforeBytes[] =
    "BM" "\x3a\0\0\0" "\0\0\0\0" "\x36\0\0\0"                  // file header: size 58, data at 54
    "\x28\0\0\0" "\x01\0\0\0" "\x01\0\0\0" "\x01\0" "\x18\0"   // 40-byte header, 1 x 1, 24 bits
    "\0\0\0\0" "\x04\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0" "\0\0\0\0"
    "\xff\xff\xff\0";                                          // one white pixel, padded
constexpr std::string_view shownBefore(shownBeforeBytes, sizeof shownBeforeBytes - 1);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TPicture picture;
    picture.LoadFromData(shownBefore);
    try {
        picture.LoadFromData(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const EInvalidGraphic&) {
        if (picture.Width() != 1 || picture.Height() != 1)
            std::abort();  // a refused load changed the picture shown before it
        return 0;
    }
    if (picture.Width() > BitmapFile::MaxSide || picture.Height() > BitmapFile::MaxSide)
        std::abort();  // a picture larger than the checks allow got through
    return 0;
}

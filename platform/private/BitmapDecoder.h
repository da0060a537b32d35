// The picture decoder: a BMP file's bytes, checked whole before Qt's BMP reader sees them, and
// decoded under an allocation limit.
#pragma once

#include <QImage>
#include <string_view>

// Checks and decodes a whole BMP file. Zero bytes, or headers giving a width or height of 0,
// give a null QImage; anything that is not a valid bitmap raises EInvalidGraphic. 1-bit pictures come as QImage::Format_Mono, 4- and 8-bit
// ones as Format_Indexed8 with the file's own palette, the rest as Format_RGB32.
QImage DecodeBitmap(std::string_view bytes);

// The picture decoder: a BMP file's headers checked before any pixel is read, its run-length
// stream walked, and only then Qt's BMP reader given the file, in parts as it asks for them,
// decoding under an allocation limit. No copy of the whole file is made.
#pragma once

#include <QImage>
#include <string_view>

#include "BitmapFile.h"

// Checks and decodes a BMP file. Zero bytes, or headers giving a width or height of 0, give a
// null QImage; anything that is not a valid bitmap raises EInvalidGraphic, and so does a file
// that gives fewer bytes than its size said. 1-bit pictures come as QImage::Format_Mono, 4- and
// 8-bit ones as Format_Indexed8 with the file's own palette, the rest as Format_RGB32.
QImage DecodeBitmap(BitmapFile::ByteSource& file);
// The same for a file's bytes in memory.
QImage DecodeBitmap(std::string_view bytes);

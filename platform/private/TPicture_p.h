// The Qt side of TPicture, for the widget code that draws it.
#pragma once

#include <string_view>

#include <QImage>

class TPicture;

struct TPictureData {
    QImage image;  // null when the picture is empty

    static const QImage& Of(const TPicture& picture);
};

// The decoded picture (a null QImage when empty). 1-bit pictures come as QImage::Format_Mono,
// 4- and 8-bit ones as Format_Indexed8 with the file's own palette, the rest as Format_RGB32.
inline const QImage& PictureImage(const TPicture& picture) { return TPictureData::Of(picture); }

// Checks and decodes a whole BMP file. Zero bytes give a null QImage; anything that is not a
// valid bitmap raises EInvalidGraphic.
QImage DecodeBitmap(std::string_view bytes);

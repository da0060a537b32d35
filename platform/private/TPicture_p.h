// The Qt side of TPicture, for the widget code that draws it.
#pragma once

#include <QImage>

#include "BitmapDecoder.h"  // how the picture was decoded, and in which formats it comes

class TPicture;

struct TPictureData {
    QImage image;  // null when the picture is empty

    static const QImage& Of(const TPicture& picture);
};

// The decoded picture (a null QImage when empty), as DecodeBitmap made it.
inline const QImage& PictureImage(const TPicture& picture) { return TPictureData::Of(picture); }

/*
 * Unpacks a resolved colour, low byte first: 0x0000FF becomes pure red.
 */
#include "Colors.h"

#include "Graphics.h"

QColor ToQColor(unsigned int color)
{
    const auto rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

#include "FormScaling.h"

#include <cstdint>
#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    std::int64_t q = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    if ((product < 0) != (c < 0))
        q = -q;
    return static_cast<int>(q);
}

int WindowFontHeightFor(int designFontHeight, int designPixelsPerInch, int screenPixelsPerInch)
{
    if (screenPixelsPerInch == designPixelsPerInch)
        return designFontHeight;
    return MulDiv(designFontHeight, screenPixelsPerInch, designPixelsPerInch);
}

ScaleRatio FormScaleRatio(int designFontHeight, int designPixelsPerInch, int designTextHeight,
                          int screenPixelsPerInch, const std::function<int(int fontHeight)>& textHeightOf)
{
    const int fontHeight = WindowFontHeightFor(designFontHeight, designPixelsPerInch, screenPixelsPerInch);
    const int measured = textHeightOf(fontHeight);
    if (measured == designTextHeight || measured <= 0 || designTextHeight <= 0)
        return {};
    return {measured, designTextHeight};
}

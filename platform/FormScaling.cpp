#include "FormScaling.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product of two ints always fits in 64 bits; only the quotient can overflow an int.
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const std::int64_t divisor = std::llabs(static_cast<std::int64_t>(c));
    std::int64_t q = (std::llabs(product) + divisor / 2) / divisor;
    if ((product < 0) != (c < 0))
        q = -q;
    if (q < std::numeric_limits<int>::min() || q > std::numeric_limits<int>::max())
        return -1;
    return static_cast<int>(q);
}

int WindowFontHeightFor(int designFontHeight, int designPixelsPerInch, int screenPixelsPerInch)
{
    // A resolution of zero or less is none at all: keep the height as designed.
    if (screenPixelsPerInch == designPixelsPerInch || screenPixelsPerInch <= 0 || designPixelsPerInch <= 0)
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

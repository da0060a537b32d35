// Scaling a form designed at one screen resolution for another. The window font's height
// follows the screen's pixels per inch; when the text height of "0" in that font then differs
// from the one measured at design time, every component's edges and the label fonts' heights
// are scaled by the ratio of the two.
// The program lays out in device-independent pixels, always 96 per inch, and its own form is
// designed at 96 with the text height its window font has there, so the ratio is 1 for it:
// this matters only for a form designed at another resolution or another text height.
#pragma once

#include <functional>

// a * b / c, rounded half away from zero, as the old platform computed it: the product is
// exact, and a zero divisor or a quotient that does not fit an int gives -1.
int MulDiv(int a, int b, int c);

struct ScaleRatio {
    int Numerator = 1;
    int Denominator = 1;
    bool Identity() const { return Numerator == Denominator; }
    int Apply(int value) const { return MulDiv(value, Numerator, Denominator); }
};

// The window font's character height on a screen of screenPixelsPerInch; a resolution of zero
// or less, on either side, leaves the design height.
int WindowFontHeightFor(int designFontHeight, int designPixelsPerInch, int screenPixelsPerInch);

// The ratio components are scaled by: the text height of "0" in the window font (as measured
// on the window at the font's screen height) against the design-time text height.
ScaleRatio FormScaleRatio(int designFontHeight, int designPixelsPerInch, int designTextHeight,
                          int screenPixelsPerInch, const std::function<int(int fontHeight)>& textHeightOf);

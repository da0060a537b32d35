/*
 * Resizes a widget to fit its overhang, and reports 0 for widgets of another kind.
 */
#include "OverhangingWidget.h"

#include <algorithm>

void OverhangingWidget::SetOverhang(int pixels)
{
    pixels = std::max(pixels, 0);
    if (pixels == overhang_)
        return;
    // Height 23 with overhang 3 gives 20; overhang 5 then makes 25.
    const int line = height() - overhang_;
    overhang_ = pixels;
    resize(width(), line + pixels);
}

int OverhangOf(const QWidget* w)
{
    const auto* o = dynamic_cast<const OverhangingWidget*>(w);
    return o ? o->Overhang() : 0;
}

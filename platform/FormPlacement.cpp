/*
 * Works out a form's rectangles in whole pixels. PlaceForm gets the client limits from
 * ClientLimitsFor, brings the client size within them, adds the frame back for the outer size and
 * only then places the corner. Both functions take the frame from frameSize, so client and frame
 * add up to the outer size exactly.
 */
#include "FormPlacement.h"

#include <algorithm>
#include <cmath>

namespace {

// Frame widths are whole pixels where they meet the window's size and place.
int wholePixels(double independentPixels)
{
    return static_cast<int>(std::lround(independentPixels));
}

TPoint frameSize(const FrameMargins& frame)
{
    // The sum is rounded, not each side: 0.5 and 0.5 make 1 pixel, where rounding them apart would
    // make 2.
    return {wholePixels(frame.Left + frame.Right), wholePixels(frame.Top + frame.Bottom)};
}

}  // namespace

ClientLimits ClientLimitsFor(const FrameMargins& frame, const TMinMaxInfo& limits)
{
    const TPoint f = frameSize(frame);
    return {{std::max(limits.ptMinTrackSize.x - f.x, 1), std::max(limits.ptMinTrackSize.y - f.y, 1)},
            {std::max(limits.ptMaxTrackSize.x - f.x, 1), std::max(limits.ptMaxTrackSize.y - f.y, 1)}};
}

FormPlacement PlaceForm(const TRect& screen, const FrameMargins& frame, const TMinMaxInfo& limits, TPoint outerSize,
                        std::optional<TPoint> at)
{
    FormPlacement p;
    p.Limits = ClientLimitsFor(frame, limits);
    const TPoint f = frameSize(frame);
    // The maximum is applied last, so it wins if the limits contradict each other.
    const int clientW = std::min(std::max(outerSize.x - f.x, p.Limits.Min.x), p.Limits.Max.x);
    const int clientH = std::min(std::max(outerSize.y - f.y, p.Limits.Min.y), p.Limits.Max.y);
    p.Outer.Width = clientW + f.x;
    p.Outer.Height = clientH + f.y;
    // A width of 800 on a screen of 1920 starts 560 from its left edge.
    const TPoint corner = at ? *at
                             : TPoint{screen.Left + std::max((screen.Width - p.Outer.Width) / 2, 0),
                                      screen.Top + std::max((screen.Height - p.Outer.Height) / 2, 0)};
    p.Outer.Left = corner.x;
    p.Outer.Top = corner.y;
    p.Client = {corner.x + wholePixels(frame.Left), corner.y + wholePixels(frame.Top), clientW, clientH};
    return p;
}

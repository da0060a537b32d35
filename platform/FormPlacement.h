// Where a form's window goes and how large it is, from the screen, the window manager's frame,
// the form's size limits and the outer size it asks for: the same rule at the first show and
// once the window has mapped with the frame as it turned out. Pure arithmetic, no toolkit.
#pragma once

#include <optional>

struct TPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

// The size limits the window manager is given: outer sizes, frame included.
struct TMinMaxInfo {
    TPoint ptReserved;
    TPoint ptMaxSize;       // the size of a maximised window
    TPoint ptMaxPosition;   // where a maximised window goes
    TPoint ptMinTrackSize;  // the smallest size a border drag reaches
    TPoint ptMaxTrackSize;  // the largest size a border drag reaches
    friend bool operator==(const TMinMaxInfo&, const TMinMaxInfo&) = default;
};

// The window manager's frame around the client area, in device-independent pixels: on a
// scaled screen a frame of one screen pixel is half of one.
struct FrameMargins {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
    friend bool operator==(const FrameMargins&, const FrameMargins&) = default;
};

// The client sizes the limits allow with this frame, never below 1 x 1: the window's hints.
struct ClientLimits {
    TPoint Min, Max;
};
ClientLimits ClientLimitsFor(const FrameMargins& frame, const TMinMaxInfo& limits);

struct FormPlacement {
    ClientLimits Limits;
    TRect Client;  // the client area, in screen coordinates
    TRect Outer;   // the frame's rectangle around it
};

// The client size is the outer size less the frame, brought within the limits; the frame's
// top-left corner goes to `at`, or without one to the centre of the screen, raised to the
// screen's left and top edge where the window is larger than the screen.
FormPlacement PlaceForm(const TRect& screen, const FrameMargins& frame, const TMinMaxInfo& limits, TPoint outerSize,
                        std::optional<TPoint> at);

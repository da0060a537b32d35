// A form window's dialogue with the window manager about its frame. The size hints go out with
// the size limits before the frame is asked for, so the frame known beforehand is the one the
// window maps with; the answer is taken at the first show, which places the window with it;
// once mapped, the frame as it turned out keeps the first show's place and outer size, and a
// resize the limits forbid (which a window manager may pass through) is put back. A fixed-size
// frame drops its maximise button where the window manager says it would not maximise the window.
#pragma once

#include <QMarginsF>
#include <memory>
#include <optional>

#include "FormPlacement.h"
#include "FrameHints.h"
#include "X11.h"

class FormWindow;

// The title bar's buttons; a frame without a system menu has no close button either.
struct FrameButtons {
    bool SystemMenu = true, Minimize = true, Maximize = true;
};

class FrameDialogue {
public:
    explicit FrameDialogue(FormWindow& window) : window_(window) {}
    ~FrameDialogue();  // lets go of a question never answered (a form never shown)
    FrameDialogue(const FrameDialogue&) = delete;
    FrameDialogue& operator=(const FrameDialogue&) = delete;

    // As the window comes into being: the hints for these limits, and the question of the frame,
    // whose answer is on its way while the rest of the form is read.
    void Ask(const TMinMaxInfo& limits, const FrameButtons& buttons);
    // Before the first map: takes the answer (asking again if the limits changed since) and
    // places the client area so that the frame's top-left corner lands at `at`, or with none at
    // the centre of the primary screen.
    void PlaceAtFirstShow(const TMinMaxInfo& limits, TPoint outerSize, std::optional<TPoint> at);
    // Once mapped, and after every resize while shown: the frame as it turned out, and the size
    // back within the limits.
    void KeepOuterSize(bool firstMap, const TMinMaxInfo& limits);

private:
    void setSizeHints(const TMinMaxInfo& limits);
    // Once mapped: from now on, a maximise the window manager refuses is not offered.
    void watchAllowedActions();
    void dropRefusedMaximize();

    FormWindow& window_;
    FrameButtons buttons_;
    // The window manager's frame, as far as known, in device-independent pixels.
    QMarginsF frame_;
    TPoint placedAt_;  // the frame's top-left corner at the first show
    TPoint outer_;     // the size with the frame that the first show chose, which the window keeps
    int putBacks_ = 0;  // the outer size put back in a row, which a window manager may overrule
    FrameExtentsQuestion question_;
    std::optional<TMinMaxInfo> askedWith_;  // the limits the question went out with
    bool fixed_ = false;             // the limits fix the size: the frame has no resize handles
    bool maximizeRefused_ = false;   // the window manager said it would not maximise the window
    std::unique_ptr<AllowedActionsWatch> allowedActions_;
};

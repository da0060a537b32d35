#include "FrameDialogue.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "FormWindow.h"

namespace {

QMarginsF toIndependentPixels(const QMargins& screenPixels, const QWindow* window)
{
    return QMarginsF(screenPixels) / window->devicePixelRatio();
}

FrameMargins frameMargins(const QMarginsF& m)
{
    return {m.left(), m.top(), m.right(), m.bottom()};
}

QRect toQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width, r.Height);
}

// Forms show on the primary screen.
TRect primaryScreenArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    return {area.x(), area.y(), area.width(), area.height()};
}

}  // namespace

FrameDialogue::~FrameDialogue()
{
    DropFrameExtentsQuestion(question_);
}

void FrameDialogue::Ask(const TMinMaxInfo& limits, const FrameButtons& buttons)
{
    // The window manager fits its frame to the kind of window it is asked about (fixed size or
    // not, which buttons).
    buttons_ = buttons;
    setSizeHints(limits);
    DropFrameExtentsQuestion(question_);
    question_ = AskFrameExtents(window_.windowHandle());
    askedWith_ = limits;
}

void FrameDialogue::setSizeHints(const TMinMaxInfo& limits)
{
    const ClientLimits client = ClientLimitsFor(frameMargins(frame_), limits);
    window_.setMinimumSize(QSize(client.Min.x, client.Min.y));
    window_.setMaximumSize(QSize(client.Max.x, client.Max.y));
    // A form whose limits fix its size gets a frame without resize handles but with its buttons,
    // but for a maximise button the window manager would not act on.
    fixed_ = limits.ptMinTrackSize == limits.ptMaxTrackSize;
    if (IsX11() && fixed_)
        SetFixedFrameHints(window_.windowHandle(), buttons_.SystemMenu, buttons_.Minimize,
                           buttons_.Maximize && !maximizeRefused_);
}

void FrameDialogue::watchAllowedActions()
{
    if (!IsX11() || !fixed_ || !buttons_.SystemMenu || !buttons_.Maximize || allowedActions_)
        return;
    // Most window managers refuse to maximise a window whose size is fixed, and say so by leaving
    // maximising out of its allowed actions; some still draw the button the window asked for,
    // which then does nothing. They may set the list after the map, and again later.
    allowedActions_ = std::make_unique<AllowedActionsWatch>(window_.windowHandle(), [this] { dropRefusedMaximize(); });
    dropRefusedMaximize();
}

void FrameDialogue::dropRefusedMaximize()
{
    // Once the button is gone, the window manager has nothing left to refuse: its next list,
    // made for the frame without it, says nothing new.
    if (maximizeRefused_ || MaximizeAllowed(window_.windowHandle()) != false)
        return;
    maximizeRefused_ = true;
    SetFixedFrameHints(window_.windowHandle(), buttons_.SystemMenu, buttons_.Minimize, false);
}

void FrameDialogue::PlaceAtFirstShow(const TMinMaxInfo& limits, TPoint outerSize, std::optional<TPoint> at)
{
    QWindow* handle = window_.windowHandle();
    if (askedWith_ != limits)
        Ask(limits, buttons_);  // asked about another kind of window, or not at all
    if (auto frame = FrameExtentsAnswer(handle, question_))
        frame_ = toIndependentPixels(*frame, handle);
    question_ = {};  // answered
    setSizeHints(limits);
    const FormPlacement placement = PlaceForm(primaryScreenArea(), frameMargins(frame_), limits, outerSize, at);
    placedAt_ = {placement.Outer.Left, placement.Outer.Top};
    outer_ = {placement.Outer.Width, placement.Outer.Height};
    // Place the client area inside where the frame will be: the window manager keeps a
    // client's position where the frame's is not asked for.
    window_.setGeometry(toQRect(placement.Client));
}

void FrameDialogue::KeepOuterSize(bool firstMap, const TMinMaxInfo& limits)
{
    // Where the window manager did not tell its frame beforehand, it is known now.
    QWindow* handle = window_.windowHandle();
    const auto extents = FrameExtents(handle);
    QMarginsF actual = extents ? toIndependentPixels(*extents, handle) : QMarginsF(handle->frameMargins());
    // Before the window manager has sized its frame, Qt may reckon margins below zero (KWin
    // gave -375 on the right): no frame is that, so keep the one known until a true one comes.
    if (actual.left() < 0 || actual.top() < 0 || actual.right() < 0 || actual.bottom() < 0)
        actual = frame_;
    if (actual != frame_) {
        frame_ = actual;
        setSizeHints(limits);
        // The first show's place and outer size stay, with the frame as it turned out.
        if (firstMap)
            window_.setGeometry(
                toQRect(PlaceForm(primaryScreenArea(), frameMargins(actual), limits, outer_, placedAt_).Client));
    }
    if (firstMap) {
        watchAllowedActions();
        return;
    }
    // Any other time, a size outside the limits goes back within them, where the window is.
    const QSize allowed = window_.size().expandedTo(window_.minimumSize()).boundedTo(window_.maximumSize());
    if (window_.size() == allowed) {
        putBacks_ = 0;
        return;
    }
    // A window manager that overrules the put-back again and again keeps its way.
    if (++putBacks_ > 3)
        return;
    window_.resize(allowed);
}

#include "TForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWindow>
#include <optional>

#include "ErrorBoundary.h"
#include "FormDefinition.h"
#include "FormScaling.h"
#include "TControl.h"
#include "TPopupMenu.h"
#include "private/Fonts.h"
#include "private/Widgets.h"
#include "private/X11.h"

namespace {

// Layout is in device-independent pixels: 96 of them to the inch, whatever the screen.
constexpr int kScreenPixelsPerInch = 96;

}  // namespace

struct TForm::Impl {
    FormWindow window;
    bool stayOnTop = false;
    // The title bar's buttons; a form without a system menu has no close button either.
    bool systemMenu = true, minimizeButton = true, maximizeButton = true;
    bool screenCenter = false;
    int designPixelsPerInch = 96;
    int designTextHeight = 0;
    // The window manager's frame, as far as known, in device-independent pixels: on a scaled
    // screen a frame of one screen pixel is half of one.
    QMarginsF frame;
    TPoint placedAt;  // the frame's top-left corner at the first show
    TPoint outer;     // the size with the frame that the first show chose, which the window keeps
    int putBacks = 0;  // the outer size put back in a row, which a window manager may overrule
    // The frame asked of the window manager when the window came into being, and the size
    // limits it was asked with; the answer is taken at the first show.
    FrameExtentsQuestion frameQuestion;
    std::optional<TMinMaxInfo> askedWith;
    std::optional<String> iconName;  // as given, also before the window exists
    String iconResource;             // the icon, decoded once the window exists
    // The definition's menu, which may come later in it than the form's properties.
    String popupMenuName;
    TNotifyEvent onCreate;
};

int WindowFontTextHeight(const TFont& font, int fontHeight)
{
    if (font.Name() == "System")
        return MulDiv(fontHeight, 18, 13);
    TFont sized = font;
    sized.SetHeight(fontHeight);
    return QFontMetrics(ToQFont(sized)).height();
}

TForm::TForm(TComponent* AOwner) : TComponent(AOwner), d(std::make_unique<Impl>())
{
    d->window.SetClientColor(Qt::white);
    d->window.OnContextPress = [this](QPoint pos) {
        if (popupMenu_)
            popupMenu_->Popup(pos.x(), pos.y());
    };
    d->window.OnFirstMap = [this] {
        keepOuterSize(true);
        // The labels load their fonts once the window has shown and painted, so that reading
        // the font database does not hold the window back.
        QMetaObject::invokeMethod(
            &d->window,
            [this] {
                for (TComponent* c : Components())
                    if (auto* control = dynamic_cast<TControl*>(c))
                        control->WindowShown();
            },
            Qt::QueuedConnection);
    };
    // A window manager may pass a resize through that the size limits forbid (a resize request,
    // a maximise): the window takes its own size back, where the window manager put it.
    d->window.OnResized = [this] {
        if (shown_ && d->window.isVisible())
            QMetaObject::invokeMethod(&d->window, [this] { keepOuterSize(false); }, Qt::QueuedConnection);
    };
}

TForm::~TForm()
{
    DropFrameExtentsQuestion(d->frameQuestion);  // a form never shown
    // Components first: their widgets live in the window.
    while (!Components().empty())
        delete Components().back();
}

QWidget* TForm::ClientWidget() const { return d->window.canvas(); }
bool TForm::WindowMapped() const { return d->window.mapped(); }
QWidget* TForm::WindowWidget() const { return &d->window; }

void TForm::CreateHandle()
{
    Qt::WindowFlags flags = d->window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, d->stayOnTop);
    flags.setFlag(Qt::CustomizeWindowHint);
    flags.setFlag(Qt::WindowTitleHint);
    flags.setFlag(Qt::WindowSystemMenuHint, d->systemMenu);
    flags.setFlag(Qt::WindowCloseButtonHint, d->systemMenu);
    flags.setFlag(Qt::WindowMinimizeButtonHint, d->systemMenu && d->minimizeButton);
    flags.setFlag(Qt::WindowMaximizeButtonHint, d->systemMenu && d->maximizeButton);
    d->window.setWindowFlags(flags);
    d->window.winId();
    if (d->iconName)
        SetIconName(*d->iconName);
    askFrame();
    // Decoded while the window manager works out its answer.
    if (!d->iconResource.empty())
        d->window.setWindowIcon(QIcon(QStringLiteral(":/") + QString::fromStdString(d->iconResource)));
}

void TForm::askFrame()
{
    // The window manager fits its frame to the kind of window it is asked about (fixed size or
    // not, which buttons): the hints are in place before the frame is asked for, so the frame
    // known beforehand is the one the window maps with. Asked as the window comes into being,
    // the answer is on its way while the rest of the form is read.
    const TMinMaxInfo limits = SizeLimits();
    setSizeHints(limits);
    DropFrameExtentsQuestion(d->frameQuestion);
    d->frameQuestion = AskFrameExtents(d->window.windowHandle());
    d->askedWith = limits;
}

void TForm::Loaded()
{
    if (!popupMenu_ && !d->popupMenuName.empty())
        popupMenu_ = dynamic_cast<TPopupMenu*>(FindComponent(d->popupMenuName));
    d->popupMenuName.clear();
    scaleForScreen();
}

void TForm::DoCreate()
{
    if (d->onCreate)
        Dispatch([this] { d->onCreate(this); });
}

bool TForm::SetEvent(const String& event, TNotifyEvent handler)
{
    if (event != "OnCreate")
        return TComponent::SetEvent(event, std::move(handler));
    d->onCreate = std::move(handler);
    return true;
}

bool TForm::SetProperty(const String& property, const String& value)
{
    if (property == "Caption") {
        SetCaption(value);
    } else if (property == "Left") {
        left_ = IntegerFromText(value);
    } else if (property == "Top") {
        top_ = IntegerFromText(value);
    } else if (property == "Width") {
        width_ = IntegerFromText(value);
    } else if (property == "Height") {
        height_ = IntegerFromText(value);
    } else if (property == "Color") {
        auto c = ColorFromText(value);
        if (!c)
            throw EReadError("'" + value + "' is no colour");
        d->window.SetClientColor(ToQColor(*c));
    } else if (property == "BorderIcons") {
        const auto has = [&](std::string_view icon) { return value.find(icon) != String::npos; };
        d->systemMenu = has("biSystemMenu");
        d->minimizeButton = has("biMinimize");
        d->maximizeButton = has("biMaximize");
    } else if (property == "BorderStyle") {
        // Only the ordinary sizeable frame is used; the size lock keeps it from resizing.
        if (value != "bsSizeable")
            throw EReadError("'" + value + "' is no supported border style");
    } else if (property == "FormStyle") {
        d->stayOnTop = value == "fsStayOnTop";
    } else if (property == "Position") {
        d->screenCenter = value == "poScreenCenter";
    } else if (property == "PixelsPerInch") {
        d->designPixelsPerInch = IntegerFromText(value);
    } else if (property == "TextHeight") {
        d->designTextHeight = IntegerFromText(value);
    } else if (property == "PopupMenu") {
        if (auto* menu = dynamic_cast<TPopupMenu*>(FindComponent(value)))
            popupMenu_ = menu;
        else
            d->popupMenuName = value;
    } else if (property == "Icon.Resource") {
        d->iconResource = value;
    } else if (property.starts_with("Font.")) {
        return font_.SetProperty(property.substr(5), value);
    } else {
        return TComponent::SetProperty(property, value);
    }
    return true;
}

void TForm::SetCaption(const String& caption)
{
    caption_ = caption;
    d->window.setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetIconName(const String& title)
{
    d->iconName = title;
    // Before the window exists, it takes the name as it comes into being.
    if (!d->window.windowHandle())
        return;
    const QString name = QString::fromStdString(title);
    if (IsX11())
        ::SetIconName(d->window.windowHandle(), name);
    else
        d->window.setWindowIconText(name);
}

void TForm::scaleForScreen()
{
    const ScaleRatio ratio = FormScaleRatio(font_.Height(), d->designPixelsPerInch, d->designTextHeight,
                                            kScreenPixelsPerInch,
                                            [this](int h) { return WindowFontTextHeight(font_, h); });
    font_.SetHeight(WindowFontHeightFor(font_.Height(), d->designPixelsPerInch, kScreenPixelsPerInch));
    if (ratio.Identity())
        return;
    for (TComponent* c : Components())
        if (auto* control = dynamic_cast<TControl*>(c))
            control->ScaleBy(ratio.Numerator, ratio.Denominator);
}

void TForm::WMGetMinMaxInfo(TWMGetMinMaxInfo&) {}

bool TForm::SetField(std::string_view, TComponent*) { return false; }
TNotifyEvent TForm::MethodAddress(std::string_view) { return {}; }

TMinMaxInfo TForm::SizeLimits()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QSize s = screen ? screen->size() : QSize(1024, 768);
    TMinMaxInfo info;
    info.ptMaxSize = {s.width(), s.height()};
    info.ptMaxPosition = {0, 0};
    info.ptMinTrackSize = {112, 27};
    info.ptMaxTrackSize = {s.width(), s.height()};
    TWMGetMinMaxInfo message{&info};
    WMGetMinMaxInfo(message);
    return info;
}

bool TForm::Visible() const
{
    return d->window.isVisible();
}

void TForm::Show()
{
    if (shown_) {
        d->window.show();
        return;
    }
    shown_ = true;
    placeAtFirstShow();
    // Qt tells assistive technology of every widget it shows, and its first word connects to
    // the session bus and asks it whether a screen reader runs: round trips that would hold
    // the window back if the client area were shown with it. Shown right after the window is
    // asked to map, the client area is in place before the window's first paint.
    QWidget* client = d->window.scrollArea();
    client->hide();
    d->window.show();
    client->show();
}

void TForm::Close()
{
    d->window.close();
}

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

void TForm::setSizeHints(const TMinMaxInfo& limits)
{
    const ClientLimits client = ClientLimitsFor(frameMargins(d->frame), limits);
    d->window.setMinimumSize(QSize(client.Min.x, client.Min.y));
    d->window.setMaximumSize(QSize(client.Max.x, client.Max.y));
    // A form whose limits fix its size gets a frame without resize handles but with its buttons.
    if (IsX11() && limits.ptMinTrackSize == limits.ptMaxTrackSize)
        SetFixedFrameHints(d->window.windowHandle(), d->systemMenu, d->minimizeButton, d->maximizeButton);
}

void TForm::placeAtFirstShow()
{
    QWindow* handle = d->window.windowHandle();
    const TMinMaxInfo limits = SizeLimits();
    if (d->askedWith != limits)
        askFrame();  // asked about another kind of window, or not at all
    if (auto frame = FrameExtentsAnswer(handle, d->frameQuestion))
        d->frame = toIndependentPixels(*frame, handle);
    d->frameQuestion = {};  // answered
    setSizeHints(limits);
    const std::optional<TPoint> at = d->screenCenter ? std::nullopt : std::optional(TPoint{left_, top_});
    const FormPlacement placement =
        PlaceForm(primaryScreenArea(), frameMargins(d->frame), limits, {width_, height_}, at);
    d->placedAt = {placement.Outer.Left, placement.Outer.Top};
    d->outer = {placement.Outer.Width, placement.Outer.Height};
    // Place the client area inside where the frame will be: the window manager keeps a
    // client's position where the frame's is not asked for.
    d->window.setGeometry(toQRect(placement.Client));
}

void TForm::keepOuterSize(bool firstMap)
{
    // Where the window manager did not tell its frame beforehand, it is known now.
    QWindow* handle = d->window.windowHandle();
    const auto extents = FrameExtents(handle);
    QMarginsF actual = extents ? toIndependentPixels(*extents, handle) : QMarginsF(handle->frameMargins());
    // Before the window manager has sized its frame, Qt may reckon margins below zero (KWin
    // gave -375 on the right): no frame is that, so keep the one known until a true one comes.
    if (actual.left() < 0 || actual.top() < 0 || actual.right() < 0 || actual.bottom() < 0)
        actual = d->frame;
    const bool frameChanged = actual != d->frame;
    if (frameChanged) {
        d->frame = actual;
        const TMinMaxInfo limits = SizeLimits();
        setSizeHints(limits);
        // The first show's place and outer size stay, with the frame as it turned out.
        if (firstMap)
            d->window.setGeometry(toQRect(
                PlaceForm(primaryScreenArea(), frameMargins(actual), limits, d->outer, d->placedAt).Client));
    }
    if (firstMap)
        return;
    // Any other time, a size outside the limits goes back within them, where the window is.
    const QSize allowed = d->window.size().expandedTo(d->window.minimumSize()).boundedTo(d->window.maximumSize());
    if (d->window.size() == allowed) {
        d->putBacks = 0;
        return;
    }
    // A window manager that overrules the put-back again and again keeps its way.
    if (++d->putBacks > 3)
        return;
    d->window.resize(allowed);
}

#include "TForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWindow>
#include <optional>

#include "ErrorBoundary.h"
#include "FormScaling.h"
#include "PropertyText.h"
#include "TControl.h"
#include "TPopupMenu.h"
#include "private/Colors.h"
#include "private/Fonts.h"
#include "private/FormWindow.h"
#include "private/FrameDialogue.h"
#include "private/X11.h"

namespace {

// Layout is in device-independent pixels: 96 of them to the inch, whatever the screen.
constexpr int kScreenPixelsPerInch = 96;

}  // namespace

struct TForm::Impl {
    FormWindow window;
    FrameDialogue frame{window};
    bool stayOnTop = false;
    FrameButtons buttons;
    bool screenCenter = false;
    int designPixelsPerInch = 96;
    int designTextHeight = 0;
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
        d->frame.KeepOuterSize(true, SizeLimits());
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
            QMetaObject::invokeMethod(
                &d->window, [this] { d->frame.KeepOuterSize(false, SizeLimits()); }, Qt::QueuedConnection);
    };
}

TForm::~TForm()
{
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
    const FrameButtons& b = d->buttons;
    flags.setFlag(Qt::WindowSystemMenuHint, b.SystemMenu);
    flags.setFlag(Qt::WindowCloseButtonHint, b.SystemMenu);
    flags.setFlag(Qt::WindowMinimizeButtonHint, b.SystemMenu && b.Minimize);
    flags.setFlag(Qt::WindowMaximizeButtonHint, b.SystemMenu && b.Maximize);
    d->window.setWindowFlags(flags);
    d->window.winId();
    if (d->iconName)
        SetIconName(*d->iconName);
    // Asked as the window comes into being, the frame's answer is on its way while the rest of
    // the form is read.
    d->frame.Ask(SizeLimits(), d->buttons);
    // Decoded while the window manager works out its answer.
    if (!d->iconResource.empty())
        d->window.setWindowIcon(QIcon(QStringLiteral(":/") + QString::fromStdString(d->iconResource)));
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
        d->window.SetClientColor(ToQColor(ColorFromText(value)));
    } else if (property == "BorderIcons") {
        const auto has = [&](std::string_view icon) { return value.find(icon) != String::npos; };
        d->buttons = {has("biSystemMenu"), has("biMinimize"), has("biMaximize")};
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
    const std::optional<TPoint> at = d->screenCenter ? std::nullopt : std::optional(TPoint{left_, top_});
    d->frame.PlaceAtFirstShow(SizeLimits(), {width_, height_}, at);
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

/*
 * Keeps a label's widget in step with its caption and font while putting off the costly font load.
 * A font change marks the font pending, and ResolveFont hands it to the widget once there is text
 * or the window has shown. adjustBounds then fits the control to the text, but only with the font
 * in place.
 */
#include "TLabel.h"

#include "FormScaling.h"
#include "private/AccessibleCaption.h"
#include "private/CaptionView.h"
#include "private/Colors.h"
#include "private/Fonts.h"

namespace {

CaptionView* view(QWidget* w) { return static_cast<CaptionView*>(w); }

QWidget* makeLabel()
{
    InstallAccessibleCaption();
    return new CaptionView;
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, makeLabel())
{
    font_.OnChange = [this] { fontChanged(); };
    // The default font reports no change by itself, so the first pass is made by hand.
    fontChanged();
}

void TLabel::SetCaption(const String& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    ResolveFont();
    view(Widget())->SetText(caption_);
    adjustBounds();
}

void TLabel::SetAutoSize(bool on)
{
    // Switched off, the label keeps the size it has.
    autoSize_ = on;
    adjustBounds();
}

void TLabel::fontChanged()
{
    view(Widget())->SetColor(ToQColor(font_.Color()));
    fontPending_ = true;
    // Until its window first shows, an empty label loads no font: on a system with many fonts,
    // reading the font database would hold the window back.
    if (!WaitsForWindow() || !Caption().empty())
        ResolveFont();
}

void TLabel::ResolveFont()
{
    if (!fontPending_)
        return;
    // Cleared before adjustBounds, which does nothing while the flag is set.
    fontPending_ = false;
    view(Widget())->SetDrawnFont(ToDrawnFont(font_));
    adjustBounds();
}

void TLabel::adjustBounds()
{
    if (!autoSize_ || fontPending_)
        return;
    const QSize size = view(Widget())->TextSize();
    if (size != QSize(Width(), Height()))
        SetBounds(Left(), Top(), size.width(), size.height());
}

bool TLabel::SetProperty(const String& property, const String& value)
{
    if (property == "Caption")
        SetCaption(value);
    else if (property == "AutoSize")
        SetAutoSize(value == "True");
    else if (property.starts_with("Font."))
        return font_.SetProperty(property.substr(5), value);
    else
        return TControl::SetProperty(property, value);
    return true;
}

void TLabel::ScaleBy(int numerator, int denominator)
{
    TControl::ScaleBy(numerator, denominator);
    // Scaled last, since a new height re-measures an auto-sized label: at 5/4, 16 becomes 20.
    font_.SetHeight(MulDiv(font_.Height(), numerator, denominator));
}

#include "TLabel.h"

#include <QLabel>

#include "FormScaling.h"
#include "private/Fonts.h"
#include "private/Widgets.h"

namespace {

QLabel* label(QWidget* w) { return static_cast<QLabel*>(w); }

QLabel* makeLabel()
{
    auto* l = new QLabel;
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setMargin(0);
    l->setIndent(0);
    l->setWordWrap(false);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, Qt::white);
    l->setPalette(p);
    return l;
}

}  // namespace

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner, makeLabel())
{
    font_.OnChange = [this] { fontChanged(); };
    fontChanged();
}

void TLabel::SetCaption(const String& caption)
{
    if (caption == caption_)
        return;
    caption_ = caption;
    label(Widget())->setText(QString::fromStdString(caption_));
    adjustBounds();
}

void TLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    adjustBounds();
}

void TLabel::fontChanged()
{
    QLabel* l = label(Widget());
    const QFont qfont = ToQFont(font_);
    if (qfont != l->font()) {
        l->setFont(qfont);
        adjustBounds();
    }
    QPalette p = l->palette();
    const QColor color = ToQColor(font_.Color());
    if (p.color(QPalette::WindowText) != color) {
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);  // repaints the label
    }
}

void TLabel::adjustBounds()
{
    if (!autoSize_)
        return;
    const QFontMetrics metrics(label(Widget())->font());
    const QString text = caption_.empty() ? QStringLiteral(" ") : QString::fromStdString(caption_);
    SetBounds(Left(), Top(), metrics.horizontalAdvance(text), metrics.height());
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
    font_.SetHeight(MulDiv(font_.Height(), numerator, denominator));
}

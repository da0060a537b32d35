#include "TLabel.h"

#include <QLabel>
#include <QPainter>

#include "FormScaling.h"
#include "private/Fonts.h"
#include "private/Widgets.h"

namespace {

// A label that can draw a bold face without a bold of its own: the text is drawn six times,
// shifted by up to the emboldening to the right and by half of it up and down, which thickens
// every stroke as a bolder outline would. Each pass draws from Qt's glyph cache, so a tick
// costs a fraction of a millisecond, where stroking the outline cost milliseconds.
class CaptionLabel final : public QLabel {
public:
    void SetEmboldening(qreal pixels)
    {
        if (pixels != emboldening_) {
            emboldening_ = pixels;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (emboldening_ <= 0) {
            QLabel::paintEvent(e);
            return;
        }
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const qreal baseline = QFontMetricsF(font()).ascent();
        const QString shown = text();
        for (const qreal dy : {-emboldening_ / 4, emboldening_ / 4})
            for (const qreal dx : {0.0, emboldening_ / 2, emboldening_})
                p.drawText(QPointF(dx, baseline + dy), shown);
    }

private:
    qreal emboldening_ = 0;
};

CaptionLabel* label(QWidget* w) { return static_cast<CaptionLabel*>(w); }

QLabel* makeLabel()
{
    auto* l = new CaptionLabel;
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
    CaptionLabel* l = label(Widget());
    const DrawnFont drawn = ToDrawnFont(font_);
    l->SetEmboldening(drawn.Emboldening);
    if (drawn.Font != l->font()) {
        l->setFont(drawn.Font);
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

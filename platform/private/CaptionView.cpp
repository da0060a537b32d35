#include "CaptionView.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

CaptionView::CaptionView()
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void CaptionView::SetDrawnFont(const DrawnFont& drawn)
{
    if (drawn.Font == font() && drawn.Emboldening == emboldening_ && ready_)
        return;
    ready_ = true;
    setFont(drawn.Font);
    emboldening_ = drawn.Emboldening;
    cache_.Reset(font());
    // The line is as high as the font's character height, as the face the labels were
    // designed with measures it. A stand-in face may reach further up and down than that
    // (IPAPGothic's ascent and descent come to 52 pixels at 48): its glyphs keep the baseline
    // at its ascent, so the ideographs fill the line as the designed face's do, and what
    // passes the line's foot (the lowest pixels of parentheses and of g, p, y) is drawn in
    // the overhang, down to the face's descent and the emboldening's shift below it.
    textHeight_ = drawn.Font.pixelSize();
    const QFontMetricsF metrics(font());
    baseline_ = metrics.ascent();
    SetOverhang(int(std::ceil(baseline_ + metrics.descent() + emboldening_ / 4)) - textHeight_);
    blankWidth_ = advanceOf(QStringLiteral(" "));
    glyphs_ = cache_.Layout(text_, advance_);
    update();
}

void CaptionView::SetColor(QColor color)
{
    QPalette p = palette();
    if (p.color(QPalette::WindowText) == color)
        return;
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    update();
}

void CaptionView::SetText(const QString& text)
{
    text_ = text;
    if (ready_) {
        std::vector<Glyph> glyphs = cache_.Layout(text_, advance_);
        // Only what shows is asked for: a change wholly out of view (the seconds past the
        // client area's edge) asks the window for nothing, not even an empty repaint.
        const QRect changed = changedArea(glyphs_, glyphs) & inView();
        if (!changed.isEmpty())
            update(changed);
        glyphs_ = std::move(glyphs);
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QSize CaptionView::TextSize() const
{
    return QSize(text_.isEmpty() ? blankWidth_ : qRound(advance_), textHeight_);
}

void CaptionView::paintEvent(QPaintEvent* e)
{
    if (glyphs_.empty())
        return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // The glyphs that may ink the area, in runs of one face each, in the order of the text.
    const QRectF area = e->rect();
    std::vector<QGlyphRun> runs;
    int face = -1;
    QList<quint32> indexes;
    QList<QPointF> positions;
    const auto endRun = [&] {
        if (indexes.isEmpty())
            return;
        QGlyphRun& run = runs.emplace_back();
        run.setRawFont(cache_.Face(face));
        run.setGlyphIndexes(indexes);
        run.setPositions(positions);
        indexes.clear();
        positions.clear();
    };
    for (const Glyph& g : glyphs_) {
        if (!inked(g).translated(0, baseline_).intersects(area))
            continue;
        if (g.font != face) {
            endRun();
            face = g.font;
        }
        indexes << g.index;
        positions << g.position;
    }
    endRun();
    const auto draw = [&](qreal dx, qreal dy) {
        for (const QGlyphRun& run : runs)
            p.drawGlyphRun(QPointF(dx, baseline_ + dy), run);
    };
    if (emboldening_ <= 0) {
        draw(0, 0);
        return;
    }
    for (const qreal dy : {-emboldening_ / 4, emboldening_ / 4})
        for (const qreal dx : {0.0, emboldening_ / 2, emboldening_})
            draw(dx, dy);
}

// The part of the widget that its ancestors leave in view, in its own coordinates: the
// clipping that visibleRegion() works out too, without its walk over every sibling.
QRect CaptionView::inView() const
{
    if (!isVisible())
        return {};
    QRect area = rect();
    QPoint origin;  // this widget's top-left corner in the ancestor's coordinates
    for (const QWidget* w = this; !w->isWindow() && w->parentWidget(); w = w->parentWidget()) {
        origin += w->pos();
        area &= w->parentWidget()->rect().translated(-origin);
    }
    return area;
}

qreal CaptionView::advanceOf(const QString& text)
{
    qreal advance = 0;
    cache_.Layout(text, advance);
    return qRound(advance);
}

// Where a glyph may leave ink from the pen on the baseline, with every pass and a pixel of
// antialiasing around it.
QRectF CaptionView::inked(const Glyph& g) const
{
    return g.ink.adjusted(-2, -emboldening_ / 4 - 2, emboldening_ + 2, emboldening_ / 4 + 2);
}

// The rectangle of the glyphs that differ between two texts, old and new, in the widget.
QRect CaptionView::changedArea(const std::vector<Glyph>& before, const std::vector<Glyph>& after) const
{
    QRectF area;
    for (size_t i = 0; i < std::max(before.size(), after.size()); ++i) {
        if (i < before.size() && i < after.size() && before[i] == after[i])
            continue;
        if (i < before.size())
            area |= inked(before[i]);
        if (i < after.size())
            area |= inked(after[i]);
    }
    return area.translated(0, baseline_).toAlignedRect();
}

#include "CaptionView.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QStringDecoder>
#include <array>
#include <cmath>
#include <span>

CaptionView::CaptionView()
    : cells_(this, [this](QPainter& p, const std::vector<Glyph>& glyphs) {
          drawGlyphs(p, glyphs, QRectF(-1e6, -1e6, 2e6, 2e6));
      })
{
    // Opaque over the line only, which paintEvent fills: below it, in the overhang, only the
    // ink covers what lies beneath (the picture, the form's white).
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
    cells_.Clear();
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
    oneEach_ = cache_.OneGlyphEach(text_, glyphs_);
    update();
}

void CaptionView::SetColor(QColor color)
{
    QPalette p = palette();
    if (p.color(QPalette::WindowText) == color)
        return;
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
    cells_.Clear();
    update();
}

void CaptionView::SetText(std::string_view utf8)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    spareText_.resize(qsizetype(utf8.size()));
    const QChar* end = decode.appendToBuffer(spareText_.data(), QByteArrayView(utf8.data(), qsizetype(utf8.size())));
    spareText_.truncate(end - spareText_.constData());
    // A control character (a backspace, an escape) has nothing to show: it is drawn as nothing
    // rather than as a box, and assistive technology, which reads the text shown, hears nothing
    // of it either. The caption keeps it.
    // (The control characters are U+0000 to U+001F and U+007F to U+009F, which Unicode keeps so:
    // known without a look into the character tables.)
    spareText_.removeIf([](QChar c) { return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0); });
    // A text of the same length (a clock's every second) has its changed glyphs patched in
    // place; any other is laid out again.
    std::array<CharChange, GlyphCache::MostChanges> room;
    const std::optional<int> changes = ready_ && oneEach_ ? ChangesBetween(text_, spareText_, room) : std::nullopt;
    if (!(changes && showPatch(std::span(room.data(), size_t(*changes))))) {
        std::swap(text_, spareText_);
        if (ready_)
            showLayout(cache_.Layout(text_, advance_));
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Shows the text shown with the changes made, its glyphs patched in place rather than laid out
// again; only what is in view of the changed glyphs is shown again. False, with nothing
// changed, when the glyphs cannot be patched.
bool CaptionView::showPatch(std::span<const CharChange> changes)
{
    const size_t count = changes.size();
    Glyph before[GlyphCache::MostChanges];
    for (size_t i = 0; i < count; ++i)
        before[i] = glyphs_[size_t(changes[i].index)];
    if (!cache_.Patch(text_, changes, glyphs_))
        return false;
    QRectF area;
    bool samePlaces = true;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& now = glyphs_[size_t(changes[i].index)];
        area |= inked(before[i]) | inked(now);
        samePlaces &= now.position == before[i].position;
        text_[changes[i].index] = QChar(changes[i].now);
    }
    // Only what shows is asked for: a change wholly out of view (the seconds past the client
    // area's edge) asks the window for nothing, not even an empty repaint.
    const QRect view = inView();
    const QRect changed = area.translated(0, baseline_).toAlignedRect() & view;
    if (changed.isEmpty())
        return true;
    if (samePlaces) {
        // The glyphs before, for the cells they showed.
        spareGlyphs_ = glyphs_;
        for (size_t i = 0; i < count; ++i)
            spareGlyphs_[size_t(changes[i].index)] = before[i];
        if (cells_.ShowChange(spareGlyphs_, glyphs_, changed, view, height() - Overhang()))
            return true;
    }
    update(changed);
    return true;
}

// Shows glyphs newly laid out for the text in place of those shown.
void CaptionView::showLayout(std::vector<Glyph> glyphs)
{
    const QRect view = inView();
    const QRect changed = changedArea(glyphs_, glyphs) & view;
    const bool samePlaces = samePositions(glyphs_, glyphs);
    spareGlyphs_ = std::move(glyphs_);
    glyphs_ = std::move(glyphs);
    oneEach_ = cache_.OneGlyphEach(text_, glyphs_);
    // Where no glyph moved, the changed characters are shown as copies of their cells where the
    // display can; else they are painted.
    if (changed.isEmpty())
        return;
    if (!(samePlaces && cells_.ShowChange(spareGlyphs_, glyphs_, changed, view, height() - Overhang())))
        update(changed);
}

bool CaptionView::samePositions(const std::vector<Glyph>& before, const std::vector<Glyph>& after)
{
    if (before.size() != after.size())
        return false;
    for (size_t i = 0; i < before.size(); ++i)
        if (before[i].position != after[i].position)
            return false;
    return true;
}

QSize CaptionView::TextSize() const
{
    return QSize(text_.isEmpty() ? blankWidth_ : qRound(advance_), textHeight_);
}

QRect CaptionView::CharacterBox(qsizetype index) const
{
    if (!ready_ || index < 0 || index >= text_.size())
        return {};
    if (!oneEach_)
        return QRect(QPoint(0, 0), TextSize());
    const qreal left = glyphs_[size_t(index)].position.x();
    const qreal right = size_t(index) + 1 < glyphs_.size() ? glyphs_[size_t(index) + 1].position.x() : advance_;
    return QRectF(left, 0, right - left, textHeight_).toAlignedRect();
}

void CaptionView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), height() - Overhang()) & e->rect(), palette().color(QPalette::Window));
    if (!glyphs_.empty())
        drawGlyphs(p, glyphs_, e->rect());
}

void CaptionView::drawGlyphs(QPainter& p, const std::vector<Glyph>& glyphs, const QRectF& area) const
{
    p.setPen(palette().color(QPalette::WindowText));
    // The glyphs that may ink the area, in runs of one face each, in the order of the text.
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
    for (const Glyph& g : glyphs) {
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

#include "TLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QWidget>
#include <optional>
#include <unordered_map>
#include <vector>

#include "FormScaling.h"
#include "private/Fonts.h"
#include "private/Widgets.h"

namespace {

// One glyph of a text, shaped in one font: its index, where it stands from the pen position and
// the baseline, and the rectangle it may ink.
struct Glyph {
    int font = 0;  // index into the glyph cache's faces
    quint32 index = 0;
    QPointF position;
    QRectF ink;
    bool operator==(const Glyph&) const = default;
};

// How one character draws, shaped on its own: its glyphs and the pen's advance past it.
struct ShapedChar {
    std::vector<Glyph> glyphs;
    qreal advance = 0;
};

// Shapes a text once in a font: the glyphs in visual order and the advance of the whole text.
ShapedChar Shape(const QFont& font, const QString& text, std::vector<QRawFont>& faces)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    ShapedChar shaped;
    if (!line.isValid())
        return shaped;
    shaped.advance = line.horizontalAdvance();
    const qreal baseline = line.ascent();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont face = run.rawFont();
        int f = 0;
        while (f < int(faces.size()) && !(faces[f] == face))
            ++f;
        if (f == int(faces.size()))
            faces.push_back(face);
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            const QPointF at(positions[i].x(), positions[i].y() - baseline);
            shaped.glyphs.push_back({f, indexes[i], at, face.boundingRect(indexes[i]).translated(at)});
        }
    }
    return shaped;
}

// Lays texts out from characters shaped once each: what the font does between two neighbours
// (kerning) is learnt once per pair, from the first text that holds it, so a text made of
// characters and pairs seen before is laid out with no shaping at all, to exactly the positions
// that shaping it whole gives. A pair that shapes into other glyphs together (a ligature) has
// the text shaped whole.
class GlyphCache {
public:
    void Reset(const QFont& font)
    {
        font_ = font;
        faces_.clear();
        chars_.clear();
        pairs_.clear();
    }

    const QRawFont& Face(int f) const { return faces_[f]; }

    // The glyphs of text from the pen at 0 on the baseline, and the advance of the whole text.
    std::vector<Glyph> Layout(const QString& text, qreal& advance)
    {
        const QList<uint> chars = text.toUcs4();
        for (qsizetype i = 1; i < chars.size(); ++i)
            if (!pairs_.contains(pairKey(chars[i - 1], chars[i]))) {
                learnPairs(text, chars);
                break;
            }
        std::vector<Glyph> glyphs;
        qreal pen = 0;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            if (i > 0) {
                const std::optional<qreal> kern = pairAdjustment(chars[i - 1], chars[i]);
                if (!kern)
                    return shapedWhole(text, advance);
                pen += *kern;
            }
            const ShapedChar& c = shape(chars[i]);
            for (Glyph g : c.glyphs) {
                g.position.rx() += pen;
                g.ink.translate(pen, 0);
                glyphs.push_back(g);
            }
            pen += c.advance;
        }
        advance = pen;
        return glyphs;
    }

private:
    const ShapedChar& shape(uint c)
    {
        if (auto it = chars_.find(c); it != chars_.end())
            return it->second;
        const ShapedChar& shaped =
            chars_.emplace(c, Shape(font_, QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1), faces_))
                .first->second;
        // Every pair of the new character with those seen before, either way round, from one
        // shaping: a clock's few characters are all known after its first seconds.
        QList<uint> around = {c, c};
        for (const auto& known : chars_)
            if (known.first != c)
                around << known.first << c;
        learnPairs(QString::fromUcs4(reinterpret_cast<const char32_t*>(around.constData()), around.size()), around);
        return shaped;
    }

    static quint64 pairKey(uint a, uint b) { return (quint64(a) << 32) | b; }

    // Shapes a text with pairs not seen before once whole, and learns from it what the font does
    // between each pair of neighbours, as far as its glyphs are those of its characters alone.
    void learnPairs(const QString& text, const QList<uint>& chars)
    {
        const ShapedChar whole = Shape(font_, text, faces_);
        size_t at = 0;
        qreal lastPen = 0;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const ShapedChar& c = shape(chars[i]);
            if (c.glyphs.empty() || at + c.glyphs.size() > whole.glyphs.size())
                return;
            for (size_t k = 0; k < c.glyphs.size(); ++k)
                if (whole.glyphs[at + k].index != c.glyphs[k].index || whole.glyphs[at + k].font != c.glyphs[k].font)
                    return;
            const qreal pen = whole.glyphs[at].position.x() - c.glyphs.front().position.x();
            if (i > 0)
                pairs_.insert(pairKey(chars[i - 1], chars[i]), pen - lastPen - shape(chars[i - 1]).advance);
            lastPen = pen;
            at += c.glyphs.size();
        }
    }

    // What shaping a and b together moves b by, or nothing when it changes their glyphs.
    std::optional<qreal> pairAdjustment(uint a, uint b)
    {
        const quint64 key = pairKey(a, b);
        if (auto it = pairs_.find(key); it != pairs_.end())
            return *it;
        const ShapedChar& first = shape(a);
        const ShapedChar& second = shape(b);
        const uint both[] = {a, b};
        const ShapedChar pair = Shape(font_, QString::fromUcs4(reinterpret_cast<const char32_t*>(both), 2), faces_);
        std::optional<qreal> adjustment;
        if (pair.glyphs.size() == first.glyphs.size() + second.glyphs.size() && !second.glyphs.empty()) {
            const Glyph& moved = pair.glyphs[first.glyphs.size()];
            adjustment = moved.position.x() - first.advance - second.glyphs.front().position.x();
            for (size_t i = 0; i < pair.glyphs.size(); ++i) {
                const Glyph& alone = i < first.glyphs.size() ? first.glyphs[i] : second.glyphs[i - first.glyphs.size()];
                if (pair.glyphs[i].index != alone.index || pair.glyphs[i].font != alone.font)
                    adjustment.reset();
            }
        } else if (second.glyphs.empty() && pair.glyphs.size() == first.glyphs.size()) {
            adjustment = pair.advance - first.advance - second.advance;
        }
        pairs_.insert(key, adjustment);
        return adjustment;
    }

    std::vector<Glyph> shapedWhole(const QString& text, qreal& advance)
    {
        ShapedChar whole = Shape(font_, text, faces_);
        advance = whole.advance;
        return std::move(whole.glyphs);
    }

    QFont font_;
    std::vector<QRawFont> faces_;
    std::unordered_map<uint, ShapedChar> chars_;  // nodes stay put as it grows
    QHash<quint64, std::optional<qreal>> pairs_;
};

// The label's widget: one line of text on the window's white, drawn from glyphs shaped once.
// A new text repaints only the part in view of the rectangle of the glyphs that changed, and
// asks for no repaint at all when none of it is in view. A font without a bold face of its own is made bold by
// drawing the text six times, shifted by up to the emboldening to the right and by a quarter
// of it up and down, which thickens every stroke as a bolder outline would.
class CaptionView final : public QWidget {
public:
    CaptionView()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

    const QString& Text() const { return text_; }

    void SetDrawnFont(const DrawnFont& drawn)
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
        // passes the line's foot (the lowest pixels of parentheses and of g, p, y) is cut off.
        textHeight_ = drawn.Font.pixelSize();
        baseline_ = QFontMetricsF(font()).ascent();
        blankWidth_ = advanceOf(QStringLiteral(" "));
        glyphs_ = cache_.Layout(text_, advance_);
        update();
    }

    void SetColor(QColor color)
    {
        QPalette p = palette();
        if (p.color(QPalette::WindowText) == color)
            return;
        p.setColor(QPalette::WindowText, color);
        setPalette(p);
        update();
    }

    void SetText(const QString& text)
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

    // The label's size for its text, an empty one measured as one blank.
    QSize TextSize() const
    {
        return QSize(text_.isEmpty() ? blankWidth_ : qRound(advance_), textHeight_);
    }

protected:
    void paintEvent(QPaintEvent* e) override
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

private:
    // The part of the widget that its ancestors leave in view, in its own coordinates: the
    // clipping that visibleRegion() works out too, without its walk over every sibling.
    QRect inView() const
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

    qreal advanceOf(const QString& text)
    {
        qreal advance = 0;
        cache_.Layout(text, advance);
        return qRound(advance);
    }

    // Where a glyph may leave ink from the pen on the baseline, with every pass and a pixel of
    // antialiasing around it.
    QRectF inked(const Glyph& g) const
    {
        return g.ink.adjusted(-2, -emboldening_ / 4 - 2, emboldening_ + 2, emboldening_ / 4 + 2);
    }

    // The rectangle of the glyphs that differ between two texts, old and new, in the widget.
    QRect changedArea(const std::vector<Glyph>& before, const std::vector<Glyph>& after) const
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

    GlyphCache cache_;
    QString text_;
    std::vector<Glyph> glyphs_;
    qreal advance_ = 0;
    qreal emboldening_ = 0;
    qreal baseline_ = 0;
    int textHeight_ = 0;
    int blankWidth_ = 0;
    bool ready_ = false;  // the font is loaded and the glyphs are laid out
};

CaptionView* view(QWidget* w) { return static_cast<CaptionView*>(w); }

// A label is static text to assistive technology, named by the text it shows.
class AccessibleCaption final : public QAccessibleWidget {
public:
    explicit AccessibleCaption(CaptionView* v) : QAccessibleWidget(v, QAccessible::StaticText) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<CaptionView*>(widget())->Text();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* AccessibleLabel(const QString&, QObject* object)
{
    if (auto* v = dynamic_cast<CaptionView*>(object))
        return new AccessibleCaption(v);
    return nullptr;
}

QWidget* makeLabel()
{
    static const bool accessible = [] {
        QAccessible::installFactory(AccessibleLabel);
        return true;
    }();
    (void)accessible;
    return new CaptionView;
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
    ResolveFont();
    view(Widget())->SetText(QString::fromStdString(caption_));
    adjustBounds();
}

void TLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    adjustBounds();
}

void TLabel::fontChanged()
{
    view(Widget())->SetColor(ToQColor(font_.Color()));
    fontPending_ = true;
    // Until its window first shows, an empty label loads no font: on a system with many fonts,
    // reading the font database would hold the window back.
    const auto* window = dynamic_cast<const FormWindow*>(Widget()->window());
    if (!window || window->mapped() || !caption_.empty())
        ResolveFont();
}

void TLabel::ResolveFont()
{
    if (!fontPending_)
        return;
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
    font_.SetHeight(MulDiv(font_.Height(), numerator, denominator));
}

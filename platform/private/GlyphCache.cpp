/*
 * Builds a text's glyphs by moving a pen over its characters, adding each one's cached advance and
 * the cached adjustment for each pair of neighbours. Layout fills both caches through shape,
 * learnPairs and pairAdjustment, which all call Shape and share one growing list of faces. Patch
 * and OneGlyphEach only read the caches, so they succeed only for characters that Layout has
 * already met. Reset empties everything, after which glyphs laid out earlier no longer match the
 * face list.
 */
#include "GlyphCache.h"

#include <QGlyphRun>
#include <QTextLayout>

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
    // Glyph runs place their glyphs from the top of the line; taking off the ascent makes y
    // relative to the baseline, so 0 is on it and negative is above.
    const qreal baseline = line.ascent();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont face = run.rawFont();
        int f = 0;
        // A linear search by equality, so runs in the same face share one index. Faces are only
        // appended here, which keeps the indexes in glyphs stored earlier valid.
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

namespace {

// The order counts, so (a, b) and (b, a) have separate entries. The cast comes before the shift
// because shifting a 32-bit value by 32 is undefined.
quint64 pairKey(uint a, uint b) { return (quint64(a) << 32) | b; }

QString fromUcs4(const uint* chars, qsizetype n)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars), n);
}

}  // namespace

void GlyphCache::Reset(const QFont& font)
{
    font_ = font;
    faces_.clear();
    chars_.clear();
    pairs_.clear();
}

std::vector<Glyph> GlyphCache::Layout(const QString& text, qreal& advance)
{
    const QList<uint> chars = text.toUcs4();
    // A pair stored with an empty adjustment also counts as known here, so a text with a ligature
    // does not go through learning again each time.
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
            // One pair that changes its glyphs spoils the sum of single characters, so the glyphs
            // gathered so far are dropped.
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

const ShapedChar& GlyphCache::shape(uint c)
{
    if (auto it = chars_.find(c); it != chars_.end())
        return it->second;
    // The character goes into the map before learnPairs runs, because learnPairs calls shape for
    // it again and would otherwise recurse without end.
    const ShapedChar& shaped = chars_.emplace(c, Shape(font_, fromUcs4(&c, 1), faces_)).first->second;
    // Every pair of the new character with those seen before, either way round, from one
    // shaping: a clock's few characters are all known after its first seconds.
    QList<uint> around = {c, c};
    // With 1 and 2 known and 3 new, the text is 33 followed by 13 and 23 in some order, such as
    // 331323, which holds 33, 31, 13, 32 and 23.
    for (const auto& known : chars_)
        if (known.first != c)
            around << known.first << c;
    learnPairs(fromUcs4(around.constData(), around.size()), around);
    return shaped;
}

// Shapes a text with pairs not seen before once whole, and learns from it what the font does
// between each pair of neighbours, as far as its glyphs are those of its characters alone.
void GlyphCache::learnPairs(const QString& text, const QList<uint>& chars)
{
    const ShapedChar whole = Shape(font_, text, faces_);
    size_t at = 0;
    qreal lastPen = 0;
    for (qsizetype i = 0; i < chars.size(); ++i) {
        const ShapedChar& c = shape(chars[i]);
        // Stopping early loses nothing: pairs learnt so far stay, and pairAdjustment shapes the
        // others one by one when Layout needs them.
        if (c.glyphs.empty() || at + c.glyphs.size() > whole.glyphs.size())
            return;
        for (size_t k = 0; k < c.glyphs.size(); ++k)
            if (whole.glyphs[at + k].index != c.glyphs[k].index || whole.glyphs[at + k].font != c.glyphs[k].font)
                return;
        const qreal pen = whole.glyphs[at].position.x() - c.glyphs.front().position.x();
        // If the previous character's pen is at 20 with an advance of 10 and this one's is at 29,
        // the pair is stored as -1.
        if (i > 0)
            pairs_.insert(pairKey(chars[i - 1], chars[i]), pen - lastPen - shape(chars[i - 1]).advance);
        lastPen = pen;
        at += c.glyphs.size();
    }
}

// What shaping a and b together moves b by, or nothing when it changes their glyphs.
std::optional<qreal> GlyphCache::pairAdjustment(uint a, uint b)
{
    const quint64 key = pairKey(a, b);
    if (auto it = pairs_.find(key); it != pairs_.end())
        return *it;
    // Both references survive later insertions, since the map's nodes do not move.
    const ShapedChar& first = shape(a);
    const ShapedChar& second = shape(b);
    const uint both[] = {a, b};
    const ShapedChar pair = Shape(font_, fromUcs4(both, 2), faces_);
    std::optional<qreal> adjustment;
    if (pair.glyphs.size() == first.glyphs.size() + second.glyphs.size() && !second.glyphs.empty()) {
        const Glyph& moved = pair.glyphs[first.glyphs.size()];
        // With a first advance of 10 and a second glyph that stands at 0.5 alone but at 9.5 in the
        // pair, this gives -1.
        adjustment = moved.position.x() - first.advance - second.glyphs.front().position.x();
        for (size_t i = 0; i < pair.glyphs.size(); ++i) {
            const Glyph& alone = i < first.glyphs.size() ? first.glyphs[i] : second.glyphs[i - first.glyphs.size()];
            if (pair.glyphs[i].index != alone.index || pair.glyphs[i].font != alone.font)
                adjustment.reset();
        }
    } else if (second.glyphs.empty() && pair.glyphs.size() == first.glyphs.size()) {
        // Without a glyph to measure the second character by, the difference in total advance
        // stands for the adjustment.
        adjustment = pair.advance - first.advance - second.advance;
    }
    pairs_.insert(key, adjustment);
    return adjustment;
}

std::vector<Glyph> GlyphCache::shapedWhole(const QString& text, qreal& advance)
{
    ShapedChar whole = Shape(font_, text, faces_);
    advance = whole.advance;
    // A member of a local is not moved on return by itself; the explicit move avoids copying the
    // glyphs.
    return std::move(whole.glyphs);
}

const ShapedChar* GlyphCache::oneGlyph(char16_t c) const
{
    // Half of a surrogate pair is no character of its own, while the map is keyed by whole code
    // points.
    if (QChar::isSurrogate(c))
        return nullptr;
    const auto it = chars_.find(c);
    return it != chars_.end() && it->second.glyphs.size() == 1 ? &it->second : nullptr;
}

bool GlyphCache::OneGlyphEach(const QString& text, const std::vector<Glyph>& glyphs) const
{
    if (qsizetype(glyphs.size()) != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const ShapedChar* c = oneGlyph(text[i].unicode());
        if (!c || glyphs[i].index != c->glyphs[0].index || glyphs[i].font != c->glyphs[0].font)
            return false;
    }
    return true;
}

bool GlyphCache::Patch(const QString& text, std::span<const CharChange> changes, std::vector<Glyph>& glyphs) const
{
    const qsizetype n = text.size();
    if (qsizetype(glyphs.size()) != n)
        return false;
    // The character at i once the changes are made.
    const auto after = [&](qsizetype i) {
        for (const CharChange& c : changes)
            if (c.index == i)
                return c.now;
        return char16_t(text[i].unicode());
    };
    // What the font does between two neighbours, where it is known to keep their glyphs.
    const auto spacing = [&](char16_t a, char16_t b) -> std::optional<qreal> {
        const auto it = pairs_.constFind(pairKey(a, b));
        return it == pairs_.cend() ? std::nullopt : *it;
    };
    // Every change is checked before the second loop writes any, so a false return leaves the
    // glyphs untouched.
    for (const CharChange& c : changes) {
        if (c.index < 0 || c.index >= n)
            return false;
        const char16_t was = text[c.index].unicode();
        const ShapedChar* old = oneGlyph(was);
        const ShapedChar* replacement = oneGlyph(c.now);
        // A different advance would shift every glyph after this one.
        if (!old || !replacement || replacement->advance != old->advance)
            return false;
        // Checks the pairs on both sides of the change. In 12:59 with the 9 changed, left is 3 and
        // then 4; the second has no right neighbour and is skipped.
        for (const qsizetype left : {c.index - 1, c.index}) {
            if (left < 0 || left + 1 >= n)
                continue;
            const std::optional<qreal> before = spacing(text[left].unicode(), text[left + 1].unicode());
            const std::optional<qreal> now = spacing(after(left), after(left + 1));
            if (!before || !now || *before != *now)
                return false;
        }
    }
    for (const CharChange& c : changes) {
        Glyph& g = glyphs[c.index];
        // Taking off the old glyph's own offset recovers the pen: a glyph at 40.5 with offset 0.5
        // gives 40, and a new one with offset 0.75 lands at 40.75.
        const qreal pen = g.position.x() - oneGlyph(text[c.index].unicode())->glyphs[0].position.x();
        g = oneGlyph(c.now)->glyphs[0];
        g.position.rx() += pen;
        g.ink.translate(pen, 0);
    }
    return true;
}

std::optional<int> ChangesBetween(const QString& before, const QString& after, std::span<CharChange> room)
{
    if (before.size() != after.size())
        return std::nullopt;
    int count = 0;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (before[i] == after[i])
            continue;
        // A difference beyond the room gives up, with the room already filled by the earlier ones;
        // equal texts return 0, even with no room.
        if (size_t(count) == room.size())
            return std::nullopt;
        room[size_t(count++)] = {i, after[i].unicode()};
    }
    return count;
}

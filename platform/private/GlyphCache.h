// Text laid out from glyphs shaped once: the clock's few characters are shaped in its first
// seconds, and every later second is laid out from them without shaping anything.
#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

// One glyph of a text, shaped in one font: its index, where it stands from the pen position and
// the baseline, and the rectangle it may ink.
struct Glyph {
    int font = 0;  // index into the glyph cache's faces
    quint32 index = 0;
    QPointF position;
    QRectF ink;
    bool operator==(const Glyph&) const = default;
};

// One character of a text replaced by another, both a single UTF-16 unit.
struct CharChange {
    qsizetype index = 0;
    char16_t now = 0;
};

// The characters in which after differs from before, of the same length, into room; how many,
// or nothing when the lengths differ or there are more than room holds.
std::optional<int> ChangesBetween(const QString& before, const QString& after, std::span<CharChange> room);

// How a text draws, shaped whole: its glyphs in visual order and the pen's advance past it.
struct ShapedChar {
    std::vector<Glyph> glyphs;
    qreal advance = 0;
};

// Shapes a text once in a font. A face not in faces yet is added to it; the glyphs name their
// face by its index there.
ShapedChar Shape(const QFont& font, const QString& text, std::vector<QRawFont>& faces);

// Lays texts out from characters shaped once each: what the font does between two neighbours
// (kerning) is learnt once per pair, from the first text that holds it, so a text made of
// characters and pairs seen before is laid out with no shaping at all, to exactly the positions
// that shaping it whole gives. A pair that shapes into other glyphs together (a ligature) has
// the text shaped whole.
class GlyphCache {
public:
    // Forgets everything learnt: the texts from now on are in this font.
    void Reset(const QFont& font);

    const QRawFont& Face(int f) const { return faces_[f]; }

    // The glyphs of text from the pen at 0 on the baseline, and the advance of the whole text.
    std::vector<Glyph> Layout(const QString& text, qreal& advance);

    // Whether glyphs, laid out for text, are one glyph for each of its characters, each the
    // glyph the character has alone: what Patch needs.
    bool OneGlyphEach(const QString& text, const std::vector<Glyph>& glyphs) const;

    // Turns glyphs laid out for text, one glyph for each character, into those of the text with
    // the changes made (in the order of the text), where each changed character is of one glyph
    // with the advance of the one it replaces and the same spacing to its neighbours (a clock's
    // digits, in most faces): the text is not laid out again, only the changed glyphs are
    // looked at, and nothing is allocated. False, with glyphs as they were, when it must be.
    bool Patch(const QString& text, std::span<const CharChange> changes, std::vector<Glyph>& glyphs) const;
    // The most characters a patch changes: a text that changes more is laid out again.
    static constexpr int MostChanges = 16;

private:
    const ShapedChar& shape(uint c);
    const ShapedChar* oneGlyph(char16_t c) const;  // the character's shape, if it is one glyph
    void learnPairs(const QString& text, const QList<uint>& chars);
    std::optional<qreal> pairAdjustment(uint a, uint b);
    std::vector<Glyph> shapedWhole(const QString& text, qreal& advance);

    QFont font_;
    std::vector<QRawFont> faces_;
    std::unordered_map<uint, ShapedChar> chars_;  // nodes stay put as it grows
    QHash<quint64, std::optional<qreal>> pairs_;
};

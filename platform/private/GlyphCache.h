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

    // Turns glyphs laid out for before, one glyph for each character, into those of after,
    // where after differs only in characters of one glyph each with the advance of the one
    // they replace and the same spacing to their neighbours (a clock's digits, in most faces):
    // the text is not laid out again, and nothing is allocated. False, with glyphs as they
    // were, when it must be.
    bool Patch(const QString& before, const QString& after, std::vector<Glyph>& glyphs) const;

private:
    const ShapedChar& shape(uint c);
    void learnPairs(const QString& text, const QList<uint>& chars);
    std::optional<qreal> pairAdjustment(uint a, uint b);
    std::vector<Glyph> shapedWhole(const QString& text, qreal& advance);

    QFont font_;
    std::vector<QRawFont> faces_;
    std::unordered_map<uint, ShapedChar> chars_;  // nodes stay put as it grows
    QHash<quint64, std::optional<qreal>> pairs_;
};

// The label's widget: one line of text on the window's white, drawn from glyphs shaped once.
// A new text repaints only the part in view of the rectangle of the glyphs that changed, and
// asks for no repaint at all when none of it is in view. A font without a bold face of its own
// is made bold by drawing the text six times, shifted by up to the emboldening to the right and
// by a quarter of it up and down, which thickens every stroke as a bolder outline would.
// The line is the font's character height; what a face draws below the line's foot (the
// bottoms of parentheses, g, p and y) is painted in an overhang below the label, where only the
// ink covers what lies beneath.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ClockCells.h"
#include "Fonts.h"
#include "GlyphCache.h"
#include "OverhangingWidget.h"

class CaptionView final : public OverhangingWidget {
public:
    CaptionView();

    const QString& Text() const { return text_; }  // the text shown, without control characters
    // Sets the text from UTF-8, decoded into a string kept for the purpose, so that a new text
    // of the same length that changes nothing in view allocates nothing.
    void SetText(std::string_view utf8);
    // Loads the font; until then the view draws and measures nothing.
    void SetDrawnFont(const DrawnFont& drawn);
    void SetColor(QColor color);

    // The label's size for its text, an empty one measured as one blank: its line, without
    // the overhang.
    QSize TextSize() const;
    // Where the character at index of Text() stands in the view, the line's height high: empty
    // before the font is loaded, the whole text where its characters are not one glyph each.
    QRect CharacterBox(qsizetype index) const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void drawGlyphs(QPainter& p, const std::vector<Glyph>& glyphs, const QRectF& area) const;
    bool showPatch(std::span<const CharChange> changes);
    void showLayout(std::vector<Glyph> glyphs);
    static bool samePositions(const std::vector<Glyph>& before, const std::vector<Glyph>& after);
    QRect inView() const;
    qreal advanceOf(const QString& text);
    QRectF inked(const Glyph& g) const;
    QRect changedArea(const std::vector<Glyph>& before, const std::vector<Glyph>& after) const;

    GlyphCache cache_;
    QString text_;
    std::vector<Glyph> glyphs_;
    QString spareText_;               // the text before, whose room the next text is decoded into
    std::vector<Glyph> spareGlyphs_;  // the glyphs before, whose room the next glyphs take
    bool oneEach_ = false;  // glyphs_ are one for each character of text_, as a patch needs
    // Where the display can, the changed characters are shown as copies of cells the X server holds.
    ClockCells cells_;
    qreal advance_ = 0;
    qreal emboldening_ = 0;
    qreal baseline_ = 0;
    int textHeight_ = 0;
    int blankWidth_ = 0;
    bool ready_ = false;  // the font is loaded and the glyphs are laid out
};

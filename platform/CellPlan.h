// The clock's cells as plain bookkeeping, apart from the X server that holds their pixels and
// the toolkit that paints them: which cells a change copies, what each cell shows (the key its
// pixels are found by again), the cells held with the least recently used let go, and the area
// copied that the toolkit must repaint before it shows its own pixels again. In whole pixels of
// the widget, the line's top at 0.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

struct CellBox {
    int left = 0, top = 0, width = 0, height = 0;
    int Right() const { return left + width; }  // one past the last column
    int Bottom() const { return top + height; }  // one past the last row
    bool Empty() const { return width <= 0 || height <= 0; }
    bool Meets(const CellBox& o) const;  // both not empty and sharing a pixel
    CellBox operator&(const CellBox& o) const;  // empty where they share none
    CellBox& operator|=(const CellBox& o);  // the bounding box of both
    bool operator==(const CellBox&) const = default;
};

// A glyph as the cells see it: its face and index, its pen from the widget's left edge and the
// baseline, and how far right its outline reaches.
struct CellGlyph {
    int font = 0;
    std::uint32_t index = 0;
    double x = 0, y = 0;
    double inkRight = 0;
};

// What a cell shows: its size and the glyphs that ink it, each placed from the cell's left edge.
// Two cells of equal content show the same pixels, so it is the key their pixels are held by.
struct CellContent {
    static constexpr int MostGlyphs = 8;
    struct Inking {
        int font;
        std::uint32_t index;
        double x, y;
        bool operator==(const Inking&) const = default;
    };
    int width = 0, height = 0, count = 0;
    Inking glyphs[MostGlyphs] = {};
    bool operator==(const CellContent& o) const;
    struct Hash {
        std::size_t operator()(const CellContent& c) const;
    };
};

// What cell shows of glyphs, into content: false when more glyphs ink it than a content holds.
// Only glyphs near the cell are asked about: inkIn(glyph, left, right), whether the glyph leaves
// ink in those columns, which its caller learns by drawing it; margin is how far a glyph's
// drawing may reach past its outline.
template <class Glyphs, class Read, class Inks>
bool ContentOf(const Glyphs& glyphs, Read read, const CellBox& cell, int margin, Inks& inkIn, CellContent& content)
{
    content.width = cell.width;
    content.height = cell.height;
    content.count = 0;
    for (const auto& each : glyphs) {
        const CellGlyph g = read(each);
        if (g.inkRight + margin + 3 <= cell.left || std::floor(g.x) - margin - 1 >= cell.Right())
            continue;
        if (!inkIn(g, cell.left, cell.Right()))
            continue;
        if (content.count == CellContent::MostGlyphs)
            return false;
        content.glyphs[content.count++] = {g.font, g.index, g.x - cell.left, g.y};
    }
    return true;
}

// The cells to copy for a change from the glyphs before to those after, at the same places: the
// line of width and line's height is cut at each glyph's pen, and each cell that meets changed,
// lies in visible and shows other glyphs than before is handed to copy(cell, shown, content),
// shown being its part in view. False when the cells cannot show the change (the glyphs differ
// in number or run right to left, the change reaches below the line, a cell holds too many
// glyphs) and the widget must be painted.
template <class Glyphs, class Read, class Inks, class Copy>
bool CellsToCopy(const Glyphs& before, const Glyphs& after, Read read, const CellBox& changed, const CellBox& visible,
                 int width, int line, int margin, Inks& inkIn, Copy copy)
{
    if (before.size() != after.size() || changed.Bottom() > line)
        return false;
    CellContent now, was;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const int left = i == 0 ? 0 : int(std::floor(read(after[i]).x));
        const int right = i + 1 == after.size() ? width : int(std::floor(read(after[i + 1]).x));
        if (right < left)
            return false;
        const CellBox cell{left, 0, right - left, line};
        const CellBox shown = cell & visible;
        if (shown.Empty() || !cell.Meets(changed))
            continue;
        if (!ContentOf(after, read, cell, margin, inkIn, now) || !ContentOf(before, read, cell, margin, inkIn, was))
            return false;
        if (!(now == was))
            copy(cell, shown, now);
    }
    return true;
}

// The pixmaps held for cells' contents (as numbers; 0 is none), the least recently used let go
// once more than a clock needs are held.
class HeldCells {
public:
    static constexpr std::size_t MostHeld = 96;
    // The pixmap held for content, now the most recently used; 0 when none is.
    std::uint32_t Find(const CellContent& content);
    // Holds pixmap for content, which Find did not find; the pixmap let go to make room, or 0.
    std::uint32_t Hold(const CellContent& content, std::uint32_t pixmap);
    // Lets every pixmap go (the font, the colour or the window changed): the caller frees them.
    std::vector<std::uint32_t> Forget();
    std::size_t Size() const { return held_.size(); }

private:
    struct Held {
        std::uint32_t pixmap;
        std::uint64_t lastUse;
    };
    std::unordered_map<CellContent, Held, CellContent::Hash> held_;
    std::uint64_t uses_ = 0;
};

// The area copied since the toolkit last painted it: its own pixels there show an older second,
// so before it shows them again it is handed the area to repaint from the current text.
class CopiedArea {
public:
    void Add(const CellBox& shown) { copied_ |= shown; }
    // Before the toolkit paints: the area to repaint, none when nothing was copied since.
    std::optional<CellBox> Take();
    // Before it shows an exposed area: the same, where meetsExposed(copied) says the exposed
    // area reaches into it; an expose elsewhere (where a menu lay) leaves it for the next paint.
    template <class Meets>
    std::optional<CellBox> TakeIfExposed(Meets meetsExposed)
    {
        return !copied_.Empty() && meetsExposed(copied_) ? Take() : std::nullopt;
    }
    const CellBox& Copied() const { return copied_; }

private:
    CellBox copied_;
};

/*
 * Box arithmetic with exclusive right and bottom edges finds what a change touches, and a cell's
 * content is the hash key its pixmap number is held under. A caller tries Find first, calls Hold
 * only after a miss, and frees any nonzero number that Hold or Forget gives back. Copied boxes
 * grow into one bounding box until Take empties it.
 */
#include "CellPlan.h"

#include <algorithm>
#include <functional>
#include <utility>

bool CellBox::Meets(const CellBox& o) const
{
    return !Empty() && !o.Empty() && left < o.Right() && o.left < Right() && top < o.Bottom() && o.top < Bottom();
}

CellBox CellBox::operator&(const CellBox& o) const
{
    if (!Meets(o))
        return {};
    const int l = std::max(left, o.left), t = std::max(top, o.top);
    return {l, t, std::min(Right(), o.Right()) - l, std::min(Bottom(), o.Bottom()) - t};
}

CellBox& CellBox::operator|=(const CellBox& o)
{
    // An empty box must not count, or its corner at 0, 0 would stretch the union to the origin.
    if (o.Empty())
        return *this;
    if (Empty())
        return *this = o;
    const int l = std::min(left, o.left), t = std::min(top, o.top);
    *this = {l, t, std::max(Right(), o.Right()) - l, std::max(Bottom(), o.Bottom()) - t};
    return *this;
}

bool CellContent::operator==(const CellContent& o) const
{
    // Slots past count may still hold glyphs of an earlier cell, since ContentOf resets only
    // count.
    return width == o.width && height == o.height && count == o.count && std::equal(glyphs, glyphs + count, o.glyphs);
}

std::size_t CellContent::Hash::operator()(const CellContent& c) const
{
    // Every field that the equality compares, so that equal contents hash alike.
    std::size_t h = std::size_t(c.width) * 0x9e3779b97f4a7c15u ^ std::size_t(c.height) << 20 ^ std::size_t(c.count);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2); };
    for (int i = 0; i < c.count; ++i) {
        const Inking& g = c.glyphs[i];
        mix(std::size_t(g.font));
        mix(g.index);
        mix(std::hash<double>()(g.x));
        mix(std::hash<double>()(g.y));
    }
    return h;
}

std::uint32_t HeldCells::Find(const CellContent& content)
{
    const auto it = held_.find(content);
    if (it == held_.end())
        return 0;
    it->second.lastUse = ++uses_;
    return it->second.pixmap;
}

std::uint32_t HeldCells::Hold(const CellContent& content, std::uint32_t pixmap)
{
    std::uint32_t letGo = 0;
    if (held_.size() >= MostHeld) {
        // uses_ rises with every hit and every Hold, so the smallest lastUse is the least recently
        // used.
        const auto oldest = std::min_element(held_.begin(), held_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        // Read before the erase, which destroys the entry.
        letGo = oldest->second.pixmap;
        held_.erase(oldest);
    }
    held_.insert_or_assign(content, Held{pixmap, ++uses_});
    return letGo;
}

std::vector<std::uint32_t> HeldCells::Forget()
{
    std::vector<std::uint32_t> pixmaps;
    pixmaps.reserve(held_.size());
    for (const auto& [content, held] : held_)
        pixmaps.push_back(held.pixmap);
    held_.clear();
    return pixmaps;
}

std::optional<CellBox> CopiedArea::Take()
{
    if (copied_.Empty())
        return std::nullopt;
    // Emptied as it is handed over, so a second Take with no Add between gives nothing.
    return std::exchange(copied_, CellBox());
}

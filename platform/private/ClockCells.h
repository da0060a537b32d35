// A widget's picture shown in cells whose pixels the X server holds: each cell's content is
// drawn once by the widget's own painting and sent to the server once, as a pixmap; showing it
// again is a copy inside the server, with no painting and no pixels sent. The clock line shows
// its changed characters so each second.
//
// Qt's backing store does not see these copies: the window's pixels there stay those Qt last
// drew. So that nothing Qt shows later (an expose, a repaint of the window, a scroll) brings an
// older second back, every area copied since is handed to Qt to repaint as the window next
// paints or is exposed, and Qt draws it afresh from the widget's current text.
#pragma once

#include <QHash>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <vector>

#include "CellPlan.h"
#include "GlyphCache.h"

struct xcb_connection_t;

class ClockCells final : public QObject {
public:
    // How the widget paints glyphs, as its paint event does: the one truth for a cell's pixels.
    using DrawGlyphs = std::function<void(QPainter&, const std::vector<Glyph>&)>;
    ClockCells(QWidget* widget, DrawGlyphs draw);
    ~ClockCells() override;
    ClockCells(const ClockCells&) = delete;
    ClockCells& operator=(const ClockCells&) = delete;

    // Shows what changed from the glyphs before to those after (at the same places, the text
    // drawn from the widget's left edge) within the area changed, as far as it lies within
    // visible, both in the widget's coordinates. The widget is cut into cells at each glyph's
    // position, as high as its line (the widget may reach below it); only the cells whose
    // glyphs changed are copied. Tells
    // whether it could: on a display that is not X11, with a window not shown or of a kind whose
    // pixels are not known here, glyphs that do not run left to right or a change that reaches
    // below the line, nothing is shown and the caller repaints as usual.
    bool ShowChange(const std::vector<Glyph>& before, const std::vector<Glyph>& after, const QRect& changed,
                    const QRect& visible, int line);
    // Forgets every cell: the widget's font or colour changed.
    void Clear();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool ready();
    int inkMargin() const;
    bool inks(const CellGlyph& g, int left, int right);
    uint32_t pixmapFor(const QRect& cell, const CellContent& content);

    struct InkKey {
        int font;
        quint32 index;
        qreal fraction, y;
        bool operator==(const InkKey&) const = default;
        friend size_t qHash(const InkKey& k, size_t seed) { return qHashMulti(seed, k.font, k.index, k.fraction, k.y); }
    };

    QWidget* widget_;
    DrawGlyphs draw_;
    QPointer<QWindow> window_;  // the window the copies go to, watched for what shows it again
    QPointer<QWidget> top_;     // its widget, whose repaints are watched too
    uint32_t windowId_ = 0;
    uint32_t gc_ = 0;
    qreal scale_ = 1;
    int imageFormat_ = 0;  // the backing store's QImage::Format, which cells are drawn in
    bool usable_ = false;  // the window's pixels are 32-bit BGRX, as Qt's raster images hold them
    xcb_connection_t* connection_ = nullptr;  // the window's X connection, found with the window
    HeldCells held_;
    CopiedArea copied_;  // what Qt has not drawn since it was copied, in the widget's coordinates
    // The device columns each glyph inks, from its position's whole pixel, at this scale.
    QHash<InkKey, std::pair<int, int>> inkColumns_;
};

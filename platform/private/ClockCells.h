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

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <vector>

// One cell of the widget: where it lies in the widget, and what it shows, said so that two
// cells with the same content draw the same pixels (the widget's font and colour aside).
struct ClockCell {
    QRect Rect;
    QByteArray Content;
};

class ClockCells final : public QObject {
public:
    explicit ClockCells(QWidget* widget);
    ~ClockCells() override;
    ClockCells(const ClockCells&) = delete;
    ClockCells& operator=(const ClockCells&) = delete;

    // Shows the cells, as far as they lie within visible (both in the widget's coordinates),
    // and tells whether it could: on a display that is not X11, with a window not shown or of
    // a kind whose pixels are not known here, nothing is shown and the caller repaints as usual.
    bool Show(const std::vector<ClockCell>& cells, const QRect& visible);
    // Whether cells can be shown now: asked first, so that no cell is worked out in vain.
    bool Ready() { return ready(); }
    // Forgets every cell: the widget's font or colour changed.
    void Clear();
    // How many cells the server holds.
    int HeldCount() const { return int(held_.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Cell {
        uint32_t pixmap = 0;
        uint64_t lastUse = 0;
    };
    bool ready();
    uint32_t pixmapFor(const ClockCell& cell);
    void evictOldest();

    QWidget* widget_;
    QPointer<QWindow> window_;  // the window the copies go to, watched for what shows it again
    QPointer<QWidget> top_;     // its widget, whose repaints are watched too
    uint32_t windowId_ = 0;
    uint32_t gc_ = 0;
    qreal scale_ = 1;
    int imageFormat_ = 0;  // the backing store's QImage::Format, which cells are drawn in
    bool usable_ = false;  // the window's pixels are 32-bit BGRX, as Qt's raster images hold them
    QHash<QByteArray, Cell> held_;
    uint64_t uses_ = 0;
    QRegion copied_;  // what was copied since Qt last drew it, in the widget's coordinates
};

#include "ClockCells.h"

#include <QBackingStore>
#include <QEvent>
#include <QExposeEvent>
#include <QImage>
#include <QPlatformSurfaceEvent>
#include <QWidget>
#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>

#include "X11.h"

namespace {

// Whether the window's pixels are what Qt's 32-bit raster images hold, byte for byte: depth 24
// in 32-bit units, least significant byte first, red, green and blue in that order from the top.
bool bgrxWindow(xcb_connection_t* c, xcb_window_t w)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST || QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        return false;
    const std::optional<WindowVisual> visual = VisualOf(c, w);
    if (!visual || visual->Depth != 24)
        return false;
    bool format = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24)
            format = f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    return format && visual->Visual->red_mask == 0xff0000 && visual->Visual->green_mask == 0xff00 &&
           visual->Visual->blue_mask == 0xff;
}

}  // namespace

ClockCells::ClockCells(QWidget* widget, DrawGlyphs draw) : widget_(widget), draw_(std::move(draw)) {}

ClockCells::~ClockCells()
{
    Clear();
    xcb_connection_t* c = X11Connection();
    if (c && gc_)
        xcb_free_gc(c, gc_);
}

void ClockCells::Clear()
{
    if (xcb_connection_t* c = X11Connection()) {
        for (const uint32_t pixmap : held_.Forget())
            xcb_free_pixmap(c, pixmap);
    } else {
        held_.Forget();
    }
    inkColumns_.clear();
}

bool ClockCells::ready()
{
    QWidget* top = widget_->window();
    QWindow* window = top->windowHandle();
    if (!window || !window->isExposed() || !widget_->isVisible())
        return false;
    // Cells are drawn in whole pixels of the screen: a scale of 1.5 would place them between.
    const qreal scale = window->devicePixelRatio();
    if (scale != std::round(scale) || scale < 1)
        return false;
    QBackingStore* store = top->backingStore();
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage::Format format = static_cast<QImage*>(device)->format();
    if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_RGB32)
        return false;
    const auto id = static_cast<uint32_t>(window->winId());
    if (window != window_ || id != windowId_ || scale != scale_ || format != imageFormat_) {
        Clear();
        // Asking Qt for its X connection is a look through its native interfaces by name:
        // done once for the window, not on every tick.
        connection_ = X11Connection();
        xcb_connection_t* c = connection_;
        if (gc_)
            xcb_free_gc(c, gc_);
        gc_ = 0;
        if (window_)
            window_->removeEventFilter(this);
        if (top_)
            top_->removeEventFilter(this);
        window_ = window;
        top_ = top;
        windowId_ = id;
        scale_ = scale;
        imageFormat_ = format;
        usable_ = c && bgrxWindow(c, id);
        if (usable_) {
            // Copies raise no GraphicsExpose or NoExpose events: nothing would read them, and
            // each would wake the program's X reader.
            const uint32_t values[] = {0};
            gc_ = xcb_generate_id(c);
            xcb_create_gc(c, gc_, id, XCB_GC_GRAPHICS_EXPOSURES, values);
        }
        window->installEventFilter(this);
        top->installEventFilter(this);
    }
    return usable_;
}

uint32_t ClockCells::pixmapFor(const QRect& cell, const CellContent& content)
{
    if (const uint32_t held = held_.Find(content))
        return held;
    xcb_connection_t* c = connection_;
    // The cell drawn by the widget's own painting, into an image like the backing store's.
    const QSize size = cell.size() * scale_;
    QImage image(size, QImage::Format(imageFormat_));
    image.setDevicePixelRatio(scale_);
    image.fill(widget_->palette().color(widget_->backgroundRole()));
    widget_->render(&image, QPoint(), QRegion(cell));
    const uint32_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 24, pixmap, windowId_, uint16_t(size.width()), uint16_t(size.height()));
    // Sent in pieces small enough for one request each.
    const uint32_t stride = uint32_t(image.bytesPerLine());
    const uint32_t most = xcb_get_maximum_request_length(c) * 4 - sizeof(xcb_put_image_request_t);
    const int rowsPerPut = std::max(1, int(most / stride));
    for (int y = 0; y < size.height(); y += rowsPerPut) {
        const int rows = std::min(rowsPerPut, size.height() - y);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(size.width()), uint16_t(rows), 0,
                      int16_t(y), 0, 24, stride * uint32_t(rows), image.constScanLine(y));
    }
    if (const uint32_t letGo = held_.Hold(content, pixmap))
        xcb_free_pixmap(c, letGo);
    return pixmap;
}

namespace {

QRect ToQRect(const CellBox& b) { return QRect(b.left, b.top, b.width, b.height); }
CellBox ToBox(const QRect& r) { return {r.x(), r.y(), r.width(), r.height()}; }
CellGlyph ToCellGlyph(const Glyph& g) { return {g.font, g.index, g.position.x(), g.position.y(), g.ink.right()}; }

}  // namespace

bool ClockCells::ShowChange(const std::vector<Glyph>& before, const std::vector<Glyph>& after, const QRect& changed,
                            const QRect& visible, int line)
{
    // A cell is the line's height: below the line the widget shows what lies beneath it, which
    // a cell does not hold, so a change that reaches there is painted.
    if (!ready())
        return false;
    xcb_connection_t* c = connection_;
    const int s = int(scale_);
    bool copied = false;
    const auto inks = [this](const CellGlyph& g, int left, int right) { return this->inks(g, left, right); };
    const auto copy = [&](const CellBox& cellBox, const CellBox& shownBox, const CellContent& content) {
        const QRect cell = ToQRect(cellBox), shown = ToQRect(shownBox);
        const uint32_t pixmap = pixmapFor(cell, content);
        const QPoint at = widget_->mapTo(top_, shown.topLeft());
        xcb_copy_area(c, pixmap, windowId_, gc_, int16_t((shown.x() - cell.x()) * s), int16_t((shown.y() - cell.y()) * s),
                      int16_t(at.x() * s), int16_t(at.y() * s), uint16_t(shown.width() * s), uint16_t(shown.height() * s));
        copied_.Add(shownBox);
        copied = true;
    };
    const bool shownByCells = CellsToCopy(before, after, ToCellGlyph, ToBox(changed), ToBox(visible), widget_->width(),
                                          line, inkMargin(), inks, copy);
    if (copied)
        xcb_flush(c);
    return shownByCells;
}

// Room for a glyph with every pass of an emboldening, which stays below a 24th of the line's
// height, and its antialiasing.
int ClockCells::inkMargin() const { return widget_->height() / 8 + 4; }

// Whether the glyph leaves ink between the columns left and right of the widget: drawn alone
// once at the same fraction of a pixel, its inked columns are known exactly, and a column either
// side is added for safety. A cell's content then names only the glyphs that really reach into
// it, and a clock needs a few cells for each character, not one for each pair of neighbours.
bool ClockCells::inks(const CellGlyph& g, int left, int right)
{
    const int s = int(scale_);
    const int whole = int(std::floor(g.x));
    const InkKey key{g.font, g.index, g.x - whole, g.y};
    auto it = inkColumns_.find(key);
    if (it == inkColumns_.end()) {
        const int margin = inkMargin();
        const int width = int(std::ceil(g.inkRight - whole)) + 2 * margin;
        QImage image(QSize(std::max(width, 1), widget_->height()) * s, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale_);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            p.translate(margin - whole, 0);  // whole pixels only: the glyph keeps its fraction
            draw_(p, {Glyph{g.font, g.index, QPointF(g.x, g.y), {}}});  // drawn whatever its ink
        }
        int first = image.width(), last = -1;
        for (int y = 0; y < image.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] != 0xffffffff) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        }
        const int shift = margin * s;
        it = inkColumns_.insert(key, last < 0 ? std::pair(0, 0) : std::pair(first - shift - 1, last - shift + 2));
    }
    const auto [first, last] = *it;
    if (first == last)
        return false;
    return whole * s + first < right * s && whole * s + last > left * s;
}

bool ClockCells::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Expose: {
        // An expose shows Qt's pixels of the exposed area only (where a menu lay, say): what it
        // holds of the copied areas is redrawn first where it is among them, and is otherwise
        // left for a later paint, so that an expose elsewhere draws nothing in the clock line.
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        const QRegion exposed = static_cast<QExposeEvent*>(e)->region();
        QT_WARNING_POP
        const QPoint offset = widget_->mapTo(top_, QPoint());
        const auto meets = [&](const CellBox& copied) { return exposed.intersects(ToQRect(copied).translated(offset)); };
        if (const std::optional<CellBox> area = watched == window_ ? copied_.TakeIfExposed(meets) : copied_.Take())
            widget_->update(ToQRect(*area));
        break;
    }
    case QEvent::UpdateRequest:
        // Before Qt shows any of its pixels again, what it holds of the copied areas is
        // redrawn, so that it shows the second the copies showed or a later one.
        if (const std::optional<CellBox> area = copied_.Take())
            widget_->update(ToQRect(*area));
        break;
    case QEvent::PlatformSurface:
        if (watched == window_ &&
            static_cast<QPlatformSurfaceEvent*>(e)->surfaceEventType() ==
                QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed) {
            Clear();
            windowId_ = 0;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}

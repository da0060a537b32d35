#include "Widgets.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>
#include <algorithm>

#include "Graphics.h"
#include "X11.h"

QColor ToQColor(unsigned int color)
{
    const auto rgb = ColorToRGB(color);
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

void OverhangingWidget::SetOverhang(int pixels)
{
    pixels = std::max(pixels, 0);
    if (pixels == overhang_)
        return;
    const int line = height() - overhang_;
    overhang_ = pixels;
    resize(width(), line + pixels);
}

int OverhangOf(const QWidget* w)
{
    const auto* o = dynamic_cast<const OverhangingWidget*>(w);
    return o ? o->Overhang() : 0;
}

Canvas::Canvas(QWidget* parent) : QWidget(parent)
{
    // The canvas fills itself with the window colour (inherited from the viewport's palette)
    // before its children draw, so no part of the client area is ever left unpainted.
    setAutoFillBackground(true);
    // Growing or shrinking with the clock line repaints only the area gained, not the picture
    // and the date line again.
    setAttribute(Qt::WA_StaticContents);
}

void Canvas::UpdateExtent()
{
    QRect extent(0, 0, 1, 1);
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && !w->isHidden()) {
            const QRect g = w->geometry();
            extent |= QRect(0, 0, g.x() + g.width(), g.y() + g.height() - OverhangOf(w));
        }
    }
    if (extent.size() != size())
        resize(extent.size());
}

bool Canvas::event(QEvent* e)
{
    if (e->type() == QEvent::ChildAdded) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            w->installEventFilter(this);
    }
    return QWidget::event(e);
}

bool Canvas::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        UpdateExtent();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

namespace {

// The client area scrolls with the keyboard once it has the focus, but nothing in it shows the
// focus: gaining or losing it (a menu opening and closing, another window taking the focus)
// repaints nothing, where Qt would repaint the whole client each time.
class ClientArea final : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void focusInEvent(QFocusEvent*) override {}
    void focusOutEvent(QFocusEvent*) override {}
};

// What assistive technology reads of a form window. The window is a frame named by its caption
// (Qt takes a plain top-level widget for a pane of something else). Qt's own accessible scroll
// area hands out a child past its last one when a screen reader asks for it as the scroll bars
// come and go, and the program dies of it: the client area is shown as a plain pane instead,
// whose children are counted afresh each time.
QAccessibleInterface* AccessibleFormWindow(const QString& className, QObject* object)
{
    if (auto* form = dynamic_cast<FormWindow*>(object))
        return new QAccessibleWidget(form, QAccessible::Window);
    if (className != QLatin1String("QScrollArea"))
        return nullptr;
    auto* area = qobject_cast<QScrollArea*>(object);
    if (!area || !dynamic_cast<FormWindow*>(area->parentWidget()))
        return nullptr;
    return new QAccessibleWidget(area, QAccessible::Client);
}

}  // namespace

FormWindow::FormWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      scroll_(new ClientArea(this)),
      canvas_(new Canvas(scroll_))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    static const bool accessible = [] {
        QAccessible::installFactory(AccessibleFormWindow);
        return true;
    }();
    (void)accessible;
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    scroll_->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // The right button opens the form's menu wherever it is pressed: watch every widget of the
    // window, the scroll bars and the controls as well as bare client area.
    qApp->installEventFilter(this);
}

void FormWindow::SetClientColor(QColor color)
{
    clientColor_ = color;
    if (internalWinId())
        SetWindowBackground(windowHandle(), color);
    QPalette p = scroll_->viewport()->palette();
    p.setColor(QPalette::Window, color);
    scroll_->viewport()->setPalette(p);
    scroll_->viewport()->setAutoFillBackground(true);
    canvas_->setPalette(p);
}

bool FormWindow::event(QEvent* e)
{
    // The native window shows the client colour from its first map on: without a background
    // of its own the X server would show black until the first paint, some milliseconds later.
    if (e->type() == QEvent::WinIdChange && internalWinId() && clientColor_.isValid())
        SetWindowBackground(windowHandle(), clientColor_);
    if (e->type() == QEvent::Resize) {
        scroll_->setGeometry(rect());
        if (OnResized)
            OnResized();
    }
    return QWidget::event(e);
}

bool FormWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Expose && !mapped_ && watched == windowHandle() && windowHandle()->isExposed()) {
        mapped_ = true;
        if (OnFirstMap)
            OnFirstMap();
    }
    if (e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        auto* w = qobject_cast<QWidget*>(watched);
        if (me->button() == Qt::RightButton && w && w->window() == this) {
            if (OnContextPress)
                OnContextPress(me->globalPosition().toPoint());
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

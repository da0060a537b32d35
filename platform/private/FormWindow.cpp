#include "FormWindow.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include "AccessibleFormWindow.h"
#include "X11.h"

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

}  // namespace

FormWindow::FormWindow()
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      scroll_(new ClientArea(this)),
      canvas_(new Canvas(scroll_))
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    InstallAccessibleFormWindow();
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(false);
    scroll_->setWidget(canvas_);
    scroll_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll_->horizontalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    scroll_->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    // The right button opens the form's menu wherever it is pressed. A press that a widget
    // leaves alone (the controls, the canvas, the viewport) comes up to the window itself; the
    // scroll bars take every press they get, and are watched.
    scroll_->horizontalScrollBar()->installEventFilter(this);
    scroll_->verticalScrollBar()->installEventFilter(this);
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
    if (e->type() == QEvent::WinIdChange && internalWinId()) {
        if (clientColor_.isValid())
            SetWindowBackground(windowHandle(), clientColor_);
        // The first map is the native window's first expose, watched on the window itself.
        if (!mapped_)
            windowHandle()->installEventFilter(this);
    }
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
        windowHandle()->removeEventFilter(this);
        if (OnFirstMap)
            OnFirstMap();
    }
    if (e->type() == QEvent::MouseButtonPress && contextPress(static_cast<QMouseEvent*>(e)))
        return true;
    return QWidget::eventFilter(watched, e);
}

void FormWindow::mousePressEvent(QMouseEvent* e)
{
    if (!contextPress(e))
        QWidget::mousePressEvent(e);
}

bool FormWindow::contextPress(QMouseEvent* e)
{
    if (e->button() != Qt::RightButton)
        return false;
    e->accept();
    if (OnContextPress)
        OnContextPress(e->globalPosition().toPoint());
    return true;
}

#include "KeptWindow.h"

#include <QEvent>
#include <QWidget>

KeptWindow::KeptWindow(QWidget* widget) : QObject(widget), widget_(widget)
{
    widget->installEventFilter(this);
}

bool KeptWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == widget_ && e->type() == QEvent::Show) {
        // The native window exists once the widget shows; watch each new one for its close.
        QWindow* window = widget_->windowHandle();
        if (window && window != window_) {
            window_ = window;
            window->installEventFilter(this);
        }
    } else if (watched == window_ && e->type() == QEvent::Close) {
        widget_->hide();
        return true;
    }
    return false;
}

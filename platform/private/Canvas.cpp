#include "Canvas.h"

#include <QChildEvent>

#include "OverhangingWidget.h"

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

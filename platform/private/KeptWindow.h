// Keeps a widget's native window when the widget is closed. Qt closes a menu (Escape, a chosen
// item, a click elsewhere) and a dialog (its button) through the native window, and a closed
// window is destroyed; opening the widget again then makes a new one, and the toolkit keeps a
// little of every window it ever made. For a menu opened and a box shown again and again over
// weeks that grows without end, so the widget is only hidden and its window kept.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

class QWidget;

class KeptWindow final : public QObject {
public:
    // Watches the widget from now on; lives as long as the widget.
    explicit KeptWindow(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* widget_;
    QPointer<QWindow> window_;  // the native window being kept, once the widget has shown
};

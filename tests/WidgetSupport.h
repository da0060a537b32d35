// Helpers for the widget tests: a tick source that ticks only when the test says so, a
// counter of the paint events one widget receives, and a user who closes every error box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <vector>

#include "TTickSource.h"

// Ticks only when the test calls Tick(). The timer that started last is the one that ticks.
class ManualTicks final : public TTickSource {
public:
    static inline ManualTicks* last = nullptr;
    ManualTicks() { last = this; }
    ~ManualTicks() override
    {
        if (last == this)
            last = nullptr;
    }
    void Start(std::chrono::milliseconds) override { started = true; }
    void Stop() override { started = false; }
    bool started = false;
};

// One tick of the running timer, as the wall clock's next second would give it.
inline void Tick()
{
    QVERIFY(ManualTicks::last && ManualTicks::last->started && ManualTicks::last->OnTick);
    ManualTicks::last->OnTick();
}

// Counts the events of one type that one widget receives: its paint events unless told.
class EventCounter final : public QObject {
public:
    explicit EventCounter(QWidget* w, QEvent::Type type = QEvent::Paint) : widget_(w), type_(type)
    {
        w->installEventFilter(this);
    }
    ~EventCounter() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == type_)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QEvent::Type type_;
};
using PaintCounter = EventCounter;

// What one error box showed.
struct ErrorBox {
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    Qt::WindowModality modality = Qt::NonModal;
    bool activeModal = false;  // it was the application's active modal window
    QPointer<QWidget> box;
};

// For as long as it lives, closes every error box that shows with its OK button, as a user
// would, and keeps what each one showed, in order.
class ErrorBoxCloser {
public:
    ErrorBoxCloser()
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible())
                    continue;
                ErrorBox seen;
                seen.caption = box->windowTitle();
                seen.text = box->text();
                seen.icon = box->icon();
                for (QAbstractButton* b : box->buttons())
                    seen.buttons << box->standardButton(b);
                seen.modality = box->windowModality();
                seen.activeModal = QApplication::activeModalWidget() == box;
                seen.box = box;
                boxes.push_back(seen);
                if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                    ok->click();
                else
                    box->reject();
                return;
            }
        });
        timer_.start();
    }
    std::vector<ErrorBox> boxes;

private:
    QTimer timer_;
};

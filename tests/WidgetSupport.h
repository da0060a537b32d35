// Helpers for the widget tests: a tick source that ticks only when the test says so, and a
// counter of the paint events one widget receives.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <chrono>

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

// Counts the paint events one widget receives.
class PaintCounter final : public QObject {
public:
    explicit PaintCounter(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (widget_)
            widget_->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    QPointer<QWidget> widget_;
};

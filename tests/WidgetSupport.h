// Helpers for the widget tests: the application started with default settings, a tick source
// that ticks only when the test says so (or refuses to start), a counter of the paint events
// and repaint requests one widget receives, and a user who closes every error box.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "Exceptions.h"
#include "TApplication.h"
#include "TTickSource.h"
#include "TestSupport.h"

// Starts the application as the program does (the toolkit, the font faces, the regional
// settings), with the settings read from config, which holds none: all defaults.
inline void StartWithDefaultSettings(const TempDir& config)
{
    const ScopedEnv home("XDG_CONFIG_HOME", config.Path());
    const ScopedEnv dirs("XDG_CONFIG_DIRS", config.Path());
    Application->Initialize(0, nullptr);
}

// The tick source of every test: it ticks only when the test calls Tick(), or, made Refusing,
// fails to start as on a system without a timer to give. The timer made last is the one that
// ticks.
class FakeTicks final : public TTickSource {
public:
    enum Mode { Manual, Refusing };
    static inline FakeTicks* last = nullptr;

    explicit FakeTicks(Mode mode = Manual) : mode_(mode) { last = this; }
    ~FakeTicks() override
    {
        if (last == this)
            last = nullptr;
    }
    void Start(std::chrono::milliseconds) override
    {
        if (mode_ == Refusing)
            throw EOutOfResources(String(SNoTimers));
        started = true;
    }
    void Stop() override { started = false; }
    bool started = false;

private:
    Mode mode_;
};

// For as long as it lives, every timer made takes a FakeTicks of the given mode; afterwards
// timers take what they took before (the system's source, or the fake of an outer scope).
class ScopedFakeTicks {
public:
    explicit ScopedFakeTicks(FakeTicks::Mode mode = FakeTicks::Manual) : previous_(std::exchange(installed_, mode))
    {
        install(mode);
    }
    ~ScopedFakeTicks()
    {
        installed_ = previous_;
        if (previous_)
            install(*previous_);
        else
            SetTickSourceFactory({});
    }
    ScopedFakeTicks(const ScopedFakeTicks&) = delete;
    ScopedFakeTicks& operator=(const ScopedFakeTicks&) = delete;

private:
    static void install(FakeTicks::Mode mode)
    {
        SetTickSourceFactory([mode] { return std::make_unique<FakeTicks>(mode); });
    }
    static inline std::optional<FakeTicks::Mode> installed_;
    std::optional<FakeTicks::Mode> previous_;
};

// One tick of the running timer, as the wall clock's next second would give it.
inline void Tick()
{
    QVERIFY(FakeTicks::last && FakeTicks::last->started && FakeTicks::last->OnTick);
    FakeTicks::last->OnTick();
}

// Counts the events of one type that one widget receives: its paint events unless told (the
// window's QEvent::UpdateRequest counts its repaint requests), and keeps the region of every
// paint event.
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
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == type_)
            ++count;
        if (e->type() == QEvent::Paint && type_ == QEvent::Paint)
            painted |= static_cast<QPaintEvent*>(e)->region();
        return false;
    }

private:
    QPointer<QWidget> widget_;
    QEvent::Type type_;
};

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

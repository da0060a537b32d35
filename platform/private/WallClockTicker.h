// The system's tick source: a monotonic timerfd armed afresh for each tick with the time left
// until the next boundary of the wall clock, watched by the Qt event loop. A second timerfd
// on the real-time clock, armed with TFD_TIMER_CANCEL_ON_SET, reports a change of the clock at
// once, so the display follows a clock that was set without waiting for the next wake-up; the
// watch on the time zone's file does the same for a new time zone.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "TTickSource.h"
#include "TickSchedule.h"
#include "WallClockZone.h"

class WallClockTicker final : public QObject, public TTickSource {
public:
    WallClockTicker();
    ~WallClockTicker() override;
    void Start(std::chrono::milliseconds interval) override;
    void Stop() override;

private:
    void onWake();
    void onClockSet();
    void onZoneChanged();
    void arm(TickSchedule::TimePoint target, TickSchedule::TimePoint now);
    void armClockWatch();

    int tickFd_ = -1;
    int watchFd_ = -1;
    std::unique_ptr<QSocketNotifier> tickNotifier_;
    std::unique_ptr<QSocketNotifier> watchNotifier_;
    std::unique_ptr<WallClockZone> zone_;
    std::chrono::milliseconds interval_{1000};
    TickSchedule::TimePoint target_{};
};

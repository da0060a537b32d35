#include "WallClockTicker.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "Exceptions.h"
#include "WallClock.h"

using namespace std::chrono;
using TickSchedule::TimePoint;

namespace {

TTickSourceFactory& factory()
{
    static TTickSourceFactory f;
    return f;
}

timespec toTimespec(nanoseconds d)
{
    if (d < nanoseconds(1))
        d = nanoseconds(1);  // zero would disarm the timer
    timespec ts;
    ts.tv_sec = static_cast<time_t>(duration_cast<seconds>(d).count());
    ts.tv_nsec = static_cast<long>((d % seconds(1)).count());
    return ts;
}

void closeFd(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

void SetTickSourceFactory(TTickSourceFactory f)
{
    factory() = std::move(f);
}

std::unique_ptr<TTickSource> CreateTickSource()
{
    if (factory())
        return factory()();
    return std::make_unique<WallClockTicker>();
}

WallClockTicker::WallClockTicker() = default;

WallClockTicker::~WallClockTicker()
{
    Stop();
}

void WallClockTicker::Start(milliseconds interval)
{
    Stop();
    interval_ = interval > milliseconds::zero() ? interval : milliseconds(1);
    tickFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (tickFd_ < 0)
        throw EOutOfResources(String(SNoTimers));
    tickNotifier_ = std::make_unique<QSocketNotifier>(tickFd_, QSocketNotifier::Read);
    QObject::connect(tickNotifier_.get(), &QSocketNotifier::activated, this, [this] { onWake(); });
    const TimePoint now = WallClockNow();
    arm(TickSchedule::FirstTick(now, interval_), now);
    armClockWatch();
    zone_ = std::make_unique<WallClockZone>([this] { onZoneChanged(); });
}

void WallClockTicker::Stop()
{
    zone_.reset();
    tickNotifier_.reset();
    watchNotifier_.reset();
    closeFd(tickFd_);
    closeFd(watchFd_);
}

void WallClockTicker::arm(TimePoint target, TimePoint now)
{
    target_ = target;
    itimerspec deadline{};
    deadline.it_value = toTimespec(target - now);
    timerfd_settime(tickFd_, 0, &deadline, nullptr);
}

void WallClockTicker::onWake()
{
    std::uint64_t expirations = 0;
    if (::read(tickFd_, &expirations, sizeof expirations) < 0 && errno == EAGAIN)
        return;
    // However many expirations passed while the process was stopped, this is one tick.
    const auto wake = TickSchedule::OnWake(WallClockNow(), target_, interval_);
    if (wake.tick && OnTick)
        OnTick();
    // The handler may have run for a while (an error box runs its own loop): re-read the clock.
    arm(wake.target, WallClockNow());
}

void WallClockTicker::armClockWatch()
{
    // A far-off absolute real-time deadline that only a change of the clock disturbs.
    watchFd_ = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (watchFd_ < 0)
        return;  // the watch only makes the display follow sooner; ticks realign without it
    itimerspec deadline{};
    deadline.it_value = toTimespec(WallClockNow().time_since_epoch() + hours(24 * 365));
    if (timerfd_settime(watchFd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &deadline, nullptr) < 0) {
        closeFd(watchFd_);
        return;
    }
    watchNotifier_ = std::make_unique<QSocketNotifier>(watchFd_, QSocketNotifier::Read);
    QObject::connect(watchNotifier_.get(), &QSocketNotifier::activated, this, [this] { onClockSet(); });
}

void WallClockTicker::onClockSet()
{
    std::uint64_t expirations = 0;
    const bool cancelled = ::read(watchFd_, &expirations, sizeof expirations) < 0 && errno == ECANCELED;
    watchNotifier_.reset();
    closeFd(watchFd_);
    if (!cancelled)
        return;  // the deadline itself passed (a faked clock): give up the watch rather than spin
    if (OnTick)
        OnTick();
    const TimePoint now = WallClockNow();
    arm(TickSchedule::NextBoundary(now, interval_), now);
    armClockWatch();
}

void WallClockTicker::onZoneChanged()
{
    // The same second in another zone: shown now, and the next tick stays where it was armed.
    if (OnTick)
        OnTick();
}

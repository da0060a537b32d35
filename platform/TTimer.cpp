/*
 * Runs a handler on the ticks of a source that exists only while the timer is enabled, has a
 * nonzero interval and has a handler. A change to one of these goes through update, which drops
 * the old source and, if all three hold, starts a new one.
 */
#include "TTimer.h"

#include "ErrorBoundary.h"
#include "PropertyText.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    update();
}

void TTimer::SetInterval(unsigned milliseconds)
{
    if (interval_ == milliseconds)
        return;
    interval_ = milliseconds;
    update();
}

void TTimer::SetOnTimer(TNotifyEvent handler)
{
    onTimer_ = std::move(handler);
    update();
}

void TTimer::update()
{
    source_.reset();
    if (!enabled_ || interval_ == 0 || !onTimer_)
        return;
    auto source = CreateTickSource();
    source->OnTick = [this] { Dispatch([this] { onTimer_(this); }); };
    source->Start(std::chrono::milliseconds(interval_));
    // Kept only once Start has returned: if it throws, the local source is destroyed and the timer
    // is left without one.
    source_ = std::move(source);
}

bool TTimer::SetProperty(const String& property, const String& value)
{
    if (property == "Enabled")
        SetEnabled(value == "True");
    else if (property == "Interval")
        SetInterval(static_cast<unsigned>(IntegerFromText(value)));
    else
        return TComponent::SetProperty(property, value);
    return true;
}

bool TTimer::SetEvent(const String& event, TNotifyEvent handler)
{
    if (event != "OnTimer")
        return TComponent::SetEvent(event, std::move(handler));
    SetOnTimer(std::move(handler));
    return true;
}

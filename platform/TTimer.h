// A timer component. While it is enabled and has a handler it ticks every Interval
// milliseconds on the wall clock's boundaries; giving it its handler starts it.
#pragma once

#include <chrono>
#include <memory>

#include "Classes.h"
#include "TTickSource.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;
    const char* ClassName() const override { return "TTimer"; }

    bool Enabled() const { return enabled_; }
    unsigned Interval() const { return interval_; }
    const TNotifyEvent& OnTimer() const { return onTimer_; }

    // Each of these may start the timer, and so throws EOutOfResources when none is available.
    void SetEnabled(bool enabled);
    void SetInterval(unsigned milliseconds);
    void SetOnTimer(TNotifyEvent handler);

    bool SetProperty(const String& property, const String& value) override;
    bool SetEvent(const String& event, TNotifyEvent handler) override;

private:
    void update();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    std::unique_ptr<TTickSource> source_;
};

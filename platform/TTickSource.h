// What drives a TTimer: a source of ticks on the wall clock's boundaries. The system source
// uses kernel timers; tests install their own through SetTickSourceFactory.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

class TTickSource {
public:
    virtual ~TTickSource() = default;
    // Starts ticking every interval, on the wall clock's boundaries. Throws EOutOfResources
    // when the system has no timer to give.
    virtual void Start(std::chrono::milliseconds interval) = 0;
    virtual void Stop() = 0;
    std::function<void()> OnTick;
};

using TTickSourceFactory = std::function<std::unique_ptr<TTickSource>()>;

// Installs the factory that timers take their source from; an empty one restores the system's.
void SetTickSourceFactory(TTickSourceFactory factory);
std::unique_ptr<TTickSource> CreateTickSource();

// The one boundary where failures are caught: every event handler (timer ticks, menu commands,
// the creation handler, painting) runs through Dispatch, which shows a failure in the error
// box and returns, so no exception ever crosses a frame of the toolkit.
#pragma once

#include <functional>

void Dispatch(const std::function<void()>& handler);

// The one boundary where failures are caught: every event handler (timer ticks, menu commands,
// the creation handler) runs through Dispatch, which hands a failure to the error sink and
// returns, so no exception ever crosses a frame of the toolkit. Start-up installs the sink that
// shows the error box; before that a failure goes to standard error.
#pragma once

#include <functional>

#include "Exceptions.h"

using ErrorSink = std::function<void(const Exception& e)>;

// Replaces the sink; an empty one puts back the default, standard error.
void SetErrorSink(ErrorSink sink);

// Runs the handler; a failure ends it and goes to the sink, with std::exception's text as its
// message and "out of memory" in the program's words.
void Dispatch(const std::function<void()>& handler);

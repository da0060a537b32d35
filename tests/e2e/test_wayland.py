#!/usr/bin/python3
"""On a Wayland session the program asks for XWayland, where it can stay on top, unless the user
chose a Qt platform himself. The "compositor" here only accepts connections and never answers, so
a program that went to Wayland would hang instead of mapping on X."""
from e2e import *

runtime = os.path.join(TMP, "runtime")
os.makedirs(runtime, mode=0o700)
ready = os.path.join(TMP, "compositor-ready")
start_helper(PYTHON, "-c", """
import socket, sys
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(8)
open(sys.argv[2], "w").close()
held = []
while True:
    held.append(s.accept()[0])
""", os.path.join(runtime, "wayland-0"), ready)
wait_for_file(ready, 5) or bail_out("the stand-in compositor did not start")
WAYLAND = dict(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland")

program = Program(WAYLAND, unset=["QT_QPA_PLATFORM"])
w = wait_window(CAPTION, 10, program)
if verdict(w, "on a Wayland session with DISPLAY set, the window maps on X", program.output()):
    check_match("... and stays on top there", prop(w, "_NET_WM_STATE"), ".*_NET_WM_STATE_ABOVE.*")
program.stop()

# A platform the user chose is kept: with offscreen the program runs (it has built its window and
# started its clock's timer) but shows nothing on X, and it ends when it is killed.
program = Program(dict(WAYLAND, QT_QPA_PLATFORM="offscreen"))


def has_timer():
    fds = os.path.join("/proc", str(program.pid), "fd")
    try:
        if not any("timerfd" in os.readlink(os.path.join(fds, fd)) for fd in os.listdir(fds)):
            raise Fail("no timerfd among the program's files")
    except OSError as e:
        raise Fail(str(e))


check("with QT_QPA_PLATFORM=offscreen the program runs and starts its timer", poll, 10, has_timer)


def window_on_x():
    found = find_windows(".", program.pid, visible=False)
    if not found:
        raise Fail("no window")
    return found


# A window would show within moments of the timer starting: look for one for 1.5 s.
shown_windows = holds(poll, 1.5, window_on_x)
verdict(not shown_windows, "... and shows no window on X", find_windows(".", program.pid, visible=False))
program.process.terminate()
verdict(program.wait_exit(5) is not None, "... and ends when it is killed", "still running 5 s after SIGTERM")

finish()

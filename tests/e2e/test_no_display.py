#!/usr/bin/python3
"""Started without a desktop to show on, the program says in one line which display it tried and
that it needs a desktop session, and ends with code 1: no abort, no core dump."""
import socket
from e2e import *

# A display number with no server behind it, and a Wayland socket that refuses connections.
free_display = next(":%d" % n for n in range(90, 201)
                    if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n))
runtime = os.path.join(TMP, "runtime")
os.makedirs(runtime, mode=0o700)
socket.socket(socket.AF_UNIX).bind(os.path.join(runtime, "wayland-dead"))
NO_DISPLAY = ("DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "QT_QPA_PLATFORM")


def no_display(name, words, **env):
    """The program's whole output must be one line holding the words."""
    program = Program(dict(env, XDG_RUNTIME_DIR=runtime), unset=NO_DISPLAY)
    rc = program.wait_exit(10)
    if rc is None:
        program.stop()
    out = program.output()
    check_eq(name + ": exit code 1", rc, 1)
    check_eq(name + ": one line on standard error", len([l for l in out.splitlines() if l]), 1)
    check_match(name + ": the line names %s and the desktop session" % words, out.rstrip("\n"),
                "porukari: .*%s.*needs a desktop session.*" % words)
    cores = [f for f in os.listdir(RUN) if "core" in f]
    check_eq(name + ": no core dump", cores, [])


no_display("DISPLAY and WAYLAND_DISPLAY unset", "DISPLAY and WAYLAND_DISPLAY are not set")
no_display("an X display with no server", 'X display "%s"' % free_display, DISPLAY=free_display)
no_display("only a Wayland display, off a Wayland session", "DISPLAY is not set", WAYLAND_DISPLAY="wayland-dead")
no_display("a Wayland session whose compositor refuses", 'Wayland display "wayland-dead"',
           WAYLAND_DISPLAY="wayland-dead", XDG_SESSION_TYPE="wayland")
no_display("Qt platform xcb on a display with no server", 'X display "%s"' % free_display,
           DISPLAY=free_display, QT_QPA_PLATFORM="xcb")
no_display("Qt platforms wayland;xcb with neither answering", 'Wayland display "wayland-dead"',
           DISPLAY=free_display, WAYLAND_DISPLAY="wayland-dead", QT_QPA_PLATFORM="wayland;xcb")

# A list of platforms is Qt's to try in turn: one display that answers is enough.
program = Program(dict(XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY="wayland-dead", QT_QPA_PLATFORM="wayland;xcb"))
verdict(wait_window(CAPTION, 10, program), "Qt platforms wayland;xcb with only X answering: the window shows",
        program.output())
program.stop()

finish()

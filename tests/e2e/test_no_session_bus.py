#!/usr/bin/python3
"""Started where no session bus exists, the program leaves no process of its own making behind:
the accessibility bridge must not have a bus daemon launched for it (D-Bus's X11 autolaunch) that
goes on running after the program has ended."""
import random
from e2e import *

# Every process the program starts inherits this mark in its environment.
MARK = "PORUKARI_E2E_MARK=porukari-e2e-%d-%d" % (os.getpid(), random.randrange(1 << 30))


def marked_processes():
    """"PID COMMAND" of each process other than the program that carries the mark."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        if int(pid) == program.pid:
            continue
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if MARK.encode() not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                found.append("%s %s" % (pid, f.read().replace(b"\0", b" ").decode(errors="replace")))
        except OSError:
            pass
    return found


def none_marked():
    found = marked_processes()
    if found:
        raise Fail("\n".join(found))


# No session bus: no address, and a runtime directory without a bus socket.
runtime = os.path.join(TMP, "runtime")
os.makedirs(runtime, mode=0o700)
name, _, value = MARK.partition("=")
program = Program({"XDG_RUNTIME_DIR": runtime, name: value}, unset=["DBUS_SESSION_BUS_ADDRESS"])
W = program.main_window()
# The bridge comes up once the window shows: watch for a second while it asks for a bus.
check("starts no bus daemon while it runs", stays, 1, none_marked)
verdict(program.alive(), "runs with its window up")

program.close() is not None or bail_out("the program did not end when its window was closed")
check_eq("ends with code 0", program.rc, 0)
check_eq("says nothing of the missing bus", program.output(), "")
check("leaves no process of its own making behind", stays, 0.3, none_marked)
for line in marked_processes():
    os.kill(int(line.split()[0]), signal.SIGTERM)

finish()

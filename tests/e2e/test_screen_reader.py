#!/usr/bin/python3
"""A screen reader reads the accessibility tree while the program starts, listens to it while it
runs and is still there when the window closes. None of that may crash the program: it starts,
ticks, and closes with code 0 every time. The fault this guards against strikes only now and
then, so the program goes through several rounds."""
from e2e import *

ROUNDS = 12

crashed = []
for n in range(1, ROUNDS + 1):
    program = Program()
    walker = atspi_listen("walk-for", program.pid, 3)
    program.window = wait_window(CAPTION, 10, program)
    if not program.window:
        if not program.alive():
            crashed.append("round %d: ended with code %s before its window showed" % (n, program.wait_exit(1)))
        program.stop()
        end(walker)
        continue
    first_tick_text(program)
    listener = atspi_listen("menu-events", program.pid, 10)
    wait_for_file(listener.out, 5, "^listening")
    rc = program.close()
    if rc != 0:
        crashed.append("round %d: closing ended with code %s" % (n, "(none: still running)" if rc is None else rc))
    program.stop()
    end(walker)
    end(listener)

verdict(not crashed, "%d rounds of start, tick and close with a screen reader reading along, no crash" % ROUNDS,
        "\n".join(crashed))
finish()

#!/usr/bin/python3
"""Whatever shows the window again shows the second the clock line showed before it, never an
older one: a window moved over the clock line and away, the menu opened over it and closed, the
client area scrolled away and back, the window minimised and restored. The clock line is
scrolled into view, where every second changes what shows. Each case takes a picture of the
window a moment after a tick, does its thing and takes a second picture within the same second:
the two must be the same, and the first must differ from the picture a second before (the clock
ticked)."""
from e2e import *

program = Program()
W = program.main_window()
first_tick_text(program) or bail_out("no first tick")
cx, cy, WIDTH, HEIGHT = client_geometry(W)


scroll_to_seconds(W)
time.sleep(1)


def window_shot():
    """The window's pixels as the screen shows them (xwd's dump, whose header is the same for
    the same window)."""
    return subprocess.run(["xwd", "-silent", "-id", str(W)], stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL).stdout


def keep(name, **shots):
    os.makedirs(fail_dir(), exist_ok=True)
    for what, dump in shots.items():
        subprocess.run(["convert", "xwd:-", os.path.join(fail_dir(), "%s-%s.png" % (name, what))], input=dump,
                       stderr=subprocess.DEVNULL)


def into_second():
    """Returns 250 ms after the next whole second begins, when its tick is shown."""
    time.sleep(1.25 - time.time() % 1 if time.time() % 1 > 0.25 else 0.25 - time.time() % 1)


def shows_same_second(name, action):
    """The action, done within one second, leaves the window as it was; a few tries, as a busy
    machine may push it past the second's end."""
    for _ in range(5):
        into_second()
        before_tick = window_shot()
        into_second()
        second = int(time.time())
        after_tick = window_shot()
        action()
        again = window_shot()
        if int(time.time()) != second:
            continue
        if before_tick == after_tick:
            keep(name, before_tick=before_tick, after_tick=after_tick)
            raise Fail("the window did not change at the second %d" % second)
        if after_tick != again:
            keep(name, after_tick=after_tick, again=again)
            raise Fail("the window showed other pixels after %s than just before, within the second %d"
                       % (name, second))
        return
    raise Fail("no try stayed within one second")


# A window of the window manager's kind, above others as the program is, parked beside it.
_, other = activate_another_window()
run("wmctrl", "-i", "-r", str(other), "-b", "add,above")
run("wmctrl", "-i", "-a", str(other))
park_x = cx + WIDTH + 50
xdotool("windowmove", other, park_x, cy)
time.sleep(0.5)


def over_and_away():
    xdotool("windowmove", "--sync", other, cx + 20, cy + 60)
    time.sleep(0.1)
    xdotool("windowmove", "--sync", other, park_x, cy)
    time.sleep(0.1)


check("a window moved over the clock line and away leaves it showing its second",
      shows_same_second, "window", over_and_away)


def menu_over_and_closed():
    # At the middle of the clock line, so that the menu covers the seconds.
    xdotool("mousemove", cx + WIDTH // 2, cy + 70, "click", 3)
    time.sleep(0.2)
    xdotool("key", "Escape")
    xdotool("mousemove", 0, 0)
    time.sleep(0.2)


check("the menu opened over the clock line and closed leaves it showing its second",
      shows_same_second, "menu", menu_over_and_closed)


def scrolled_away_and_back():
    # One xdotool for all, as each start of it takes a moment.
    xdotool("mousemove", "--window", W, 20, HEIGHT - 5, "click", 1, "sleep", 0.1,
            "mousemove", "--window", W, WIDTH - 45, HEIGHT - 5, "click", 1, "sleep", 0.05, "click", 1, "sleep", 0.05,
            "mousemove", 0, 0, "sleep", 0.1)


check("scrolling away from the clock line and back shows its second",
      shows_same_second, "scroll", scrolled_away_and_back)


def minimised_and_restored():
    xdotool("windowminimize", W)
    poll(1, hidden, W)
    run("wmctrl", "-i", "-a", str(W))
    poll(1, shown, W)
    time.sleep(0.15)


check("minimising and restoring the window shows the clock line's second",
      shows_same_second, "minimise", minimised_and_restored)

finish()

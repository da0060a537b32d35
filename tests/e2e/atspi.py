"""Reads porukari's accessibility tree over AT-SPI for the end-to-end tests: e2e.py runs it, a
fresh client for each read, and in the background for the listeners.

  atspi.py tree PID TIMEOUT            every node: depth, role, name, x y w h, showing
  atspi.py first-tick PID TIMEOUT [GO] "seen EPOCH LABEL1|LABEL2" at the first look (once the
                                       file GO exists, if given), then "tick EPOCH LABEL2" when
                                       the clock line first has text
  atspi.py walk-for PID SECONDS        reads the whole tree over and over for that long
  atspi.py watch PID SECONDS [STOP_AFTER STOP_FOR]
                                       "EPOCH TEXT" for each change of the clock line; with
                                       STOP_AFTER, stops the process for STOP_FOR seconds
                                       ("EPOCH STOP" / "EPOCH CONT")
  atspi.py window-text TITLE TIMEOUT   the names of everything in the window titled TITLE
  atspi.py menu-events PID SECONDS     "listening", then "open<TAB>ITEM|ITEM..." each time one of
                                       the program's menus opens and "close" when it closes
  atspi.py lines PID TIMEOUT           the date line, the clock line, then their "x y w h" on
                                       the screen, one per line
  atspi.py wait PID LINE TEXT TIMEOUT  waits until LINE (date or clock) reads TEXT; prints what
                                       it read last; exit 1 when it never did
  atspi.py change PID LINE OLD TIMEOUT waits until LINE reads something else than OLD and prints
                                       it; exit 1 when it never did
  atspi.py scroll-bar PID TIMEOUT      the top edge (screen y) of the horizontal scroll bar
  atspi.py windows PID TIMEOUT         "ROLE<TAB>NAME" for each child of the application
  atspi.py menu PID TIMEOUT            waits until an open menu is among them; "ITEM<TAB>ACTIONS"
                                       for each of its items (actions joined by ","); exit 1 when
                                       none opened
  atspi.py press PID ITEM TIMEOUT      activates the item of the open menu through its action, as a
                                       screen reader does; "pressed SECONDS", how long the call took
  atspi.py focus-events PID SECONDS    "listening", then "focus<TAB>ITEM" each time an item of one
                                       of the program's menus takes the focus
  atspi.py texts PID TIMEOUT           the date line and the clock line as their text interface
                                       reads them, one per line ("(none)" where they have none)
Labels are told apart by position: the date line lies above the clock line. An error box of the
program, with a label of its own, is left out of the main window's lines.
"""
import os
import signal
import sys
import time

import pyatspi
from gi.repository import GLib


def app_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def walk(node, depth=0):
    yield depth, node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child, depth + 1)


def extents(node):
    try:
        e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height
    except Exception:
        return None


# An error box of the program holds a label of its own; the main window's lines are the others.
BOXES = ("alert", "dialog")


def window_nodes(node):
    """Every node below node, leaving out the subtrees of error boxes."""
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None and child.getRoleName() not in BOXES:
            yield from window_nodes(child)


def labels_of(app):
    found = [n for n in window_nodes(app) if n.getRoleName() == "label" and extents(n)]
    return sorted(found, key=lambda n: extents(n)[1])


def wait_for(what, timeout, interval=0.01):
    deadline = time.time() + timeout
    while True:
        try:
            value = what()
        except Exception:
            value = None
        if value:
            return value
        if time.time() > deadline:
            return None
        time.sleep(interval)


def main_labels(pid, timeout):
    def two_labels():
        app = app_of(pid)
        labels = labels_of(app) if app else []
        return labels if len(labels) == 2 else None

    labels = wait_for(two_labels, timeout)
    if not labels:
        sys.exit("atspi: no program with two labels (pid %d) within %.1f s" % (pid, timeout))
    return labels


def cmd_tree(pid, timeout):
    app = wait_for(lambda: app_of(pid), timeout)
    if not app:
        sys.exit("atspi: program %d not on the bus within %.1f s" % (pid, timeout))
    for depth, node in walk(app):
        e = extents(node) or ("-", "-", "-", "-")
        showing = node.getState().contains(pyatspi.STATE_SHOWING)
        print("%d\t%s\t%s\t%s %s %s %s\t%s" % (depth, node.getRoleName(), node.name.replace("\n", "\\n"),
                                             *e, "showing" if showing else "hidden"))


def cmd_first_tick(pid, timeout, go=None):
    if go:
        wait_for(lambda: os.path.exists(go), timeout, 0.002)
    labels = main_labels(pid, timeout)
    print("seen %.3f %s|%s" % (time.time(), labels[0].name, labels[1].name), flush=True)
    deadline = time.time() + timeout
    while time.time() < deadline:
        text = labels[1].name
        if text:
            print("tick %.3f %s" % (time.time(), text))
            return
        time.sleep(0.005)
    sys.exit("atspi: the clock line stayed empty for %.1f s" % timeout)


def cmd_walk_for(pid, seconds):
    # As a screen reader does when a program starts: read the whole tree, again and again.
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            app = app_of(pid)
            for _ in walk(app) if app else ():
                pass
        except Exception:
            pass


def cmd_watch(pid, seconds, stop_after=None, stop_for=None):
    clock = main_labels(pid, 10)[1]
    start = time.time()
    print("%.3f %s" % (start, clock.name), flush=True)

    def changed(event):
        if event.source == clock:
            print("%.3f %s" % (time.time(), event.source.name), flush=True)

    pyatspi.Registry.registerEventListener(changed, "object:property-change:accessible-name")
    if stop_after is not None:
        def stop():
            os.kill(pid, signal.SIGSTOP)
            print("%.3f STOP" % time.time(), flush=True)
            GLib.timeout_add(int(stop_for * 1000), cont)
            return False

        def cont():
            print("%.3f CONT" % time.time(), flush=True)
            os.kill(pid, signal.SIGCONT)
            return False

        GLib.timeout_add(int(stop_after * 1000), stop)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()


def cmd_window_text(title, timeout):
    def window():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            for _, node in walk(app) if app else ():
                if node.name == title and node.getRoleName() in ("alert", "dialog", "frame", "window"):
                    return node
        return None

    node = wait_for(window, timeout, 0.05)
    if not node:
        sys.exit("atspi: no window titled %s within %.1f s" % (title, timeout))
    for _, n in walk(node):
        if n.name:
            print("%s\t%s" % (n.getRoleName(), n.name.replace("\n", "\\n")))


def cmd_menu_events(pid, seconds):
    # A menu is a popup window, which is no child of the application in the tree: it is
    # found through the event that tells it shows.
    def showing(event):
        try:
            if event.source.getRoleName() != "popup menu" or event.source.get_process_id() != pid:
                return
            if event.detail1:
                items = [c.name for _, c in walk(event.source) if c.getRoleName() == "menu item"]
                print("open\t" + "|".join(items), flush=True)
            else:
                print("close", flush=True)
        except Exception as e:
            print("error\t%s" % e, flush=True)

    listen(showing, "object:state-changed:showing", seconds)


def listen(handler, event, seconds):
    """Hands the program's events of that kind to handler for that long, saying "listening"
    once it does."""
    pyatspi.Registry.registerEventListener(handler, event)
    GLib.timeout_add(int(seconds * 1000), lambda: pyatspi.Registry.stop())
    GLib.idle_add(lambda: print("listening", flush=True))
    pyatspi.Registry.start()


def cmd_lines(pid, timeout):
    labels = main_labels(pid, timeout)
    for label in labels:
        print(label.name)
    for label in labels:
        print("%d %d %d %d" % extents(label))


def cmd_wait_text(pid, line, good, timeout):
    label = main_labels(pid, timeout)[0 if line == "date" else 1]
    deadline = time.time() + timeout
    while True:
        text = label.name
        if good(text):
            print(text)
            return
        if time.time() > deadline:
            print(text)
            sys.exit(1)
        time.sleep(0.02)


def cmd_scroll_bar(pid, timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        app = app_of(pid)
        for node in window_nodes(app) if app else ():
            e = extents(node) if node.getRoleName() == "scroll bar" else None
            if e and e[2] > e[3] and node.getState().contains(pyatspi.STATE_SHOWING):
                print(e[1])
                return
        time.sleep(0.05)
    sys.exit("atspi: no horizontal scroll bar within %.1f s" % timeout)


def open_menu(app):
    """The open menu among the application's children, if one is."""
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None and child.getRoleName() == "popup menu" and child.childCount:
            return child
    return None


def menu_items(menu):
    return [menu.getChildAtIndex(i) for i in range(menu.childCount)]


def cmd_windows(pid, timeout):
    app = wait_for(lambda: app_of(pid), timeout)
    if not app:
        sys.exit("atspi: program %d not on the bus within %.1f s" % (pid, timeout))
    for i in range(app.childCount):
        child = app.getChildAtIndex(i)
        if child is not None:
            print("%s\t%s" % (child.getRoleName(), child.name))


def cmd_menu(pid, timeout):
    menu = wait_for(lambda: open_menu(app_of(pid)), timeout)
    if not menu:
        sys.exit("atspi: no open menu among the children of program %d within %.1f s" % (pid, timeout))
    for item in menu_items(menu):
        try:
            action = item.queryAction()
            actions = ",".join(action.getName(i) for i in range(action.nActions))
        except NotImplementedError:
            actions = ""
        print("%s\t%s" % (item.name, actions))


def cmd_press(pid, name, timeout):
    menu = wait_for(lambda: open_menu(app_of(pid)), timeout)
    item = next((i for i in menu_items(menu) if i.name == name), None) if menu else None
    if not item:
        sys.exit("atspi: no item %s in an open menu within %.1f s" % (name, timeout))
    action = item.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        sys.exit("atspi: the item %s has no Press action, only %s" % (name, names))
    start = time.time()
    done = action.doAction(names.index("Press"))
    print("pressed %.3f" % (time.time() - start))
    if not done:
        sys.exit("atspi: the Press action of %s said it failed" % name)


def cmd_focus_events(pid, seconds):
    def focused(event):
        try:
            if event.detail1 and event.source.getRoleName() == "menu item" and event.source.get_process_id() == pid:
                print("focus\t" + event.source.name, flush=True)
        except Exception as e:
            print("error\t%s" % e, flush=True)

    listen(focused, "object:state-changed:focused", seconds)


def cmd_texts(pid, timeout):
    for label in main_labels(pid, timeout):
        try:
            text = label.queryText()
            print(text.getText(0, text.characterCount))
        except NotImplementedError:
            print("(none)")


if __name__ == "__main__":
    cmd, args = sys.argv[1], sys.argv[2:]
    if cmd == "tree":
        cmd_tree(int(args[0]), float(args[1]))
    elif cmd == "first-tick":
        cmd_first_tick(int(args[0]), float(args[1]), *args[2:3])
    elif cmd == "walk-for":
        cmd_walk_for(int(args[0]), float(args[1]))
    elif cmd == "watch":
        extra = [float(a) for a in args[2:4]]
        cmd_watch(int(args[0]), float(args[1]), *extra)
    elif cmd == "window-text":
        cmd_window_text(args[0], float(args[1]))
    elif cmd == "menu-events":
        cmd_menu_events(int(args[0]), float(args[1]))
    elif cmd == "lines":
        cmd_lines(int(args[0]), float(args[1]))
    elif cmd == "wait":
        want = args[2]
        cmd_wait_text(int(args[0]), args[1], lambda t: t == want, float(args[3]))
    elif cmd == "change":
        old = args[2]
        cmd_wait_text(int(args[0]), args[1], lambda t: t != old, float(args[3]))
    elif cmd == "scroll-bar":
        cmd_scroll_bar(int(args[0]), float(args[1]))
    elif cmd == "windows":
        cmd_windows(int(args[0]), float(args[1]))
    elif cmd == "menu":
        cmd_menu(int(args[0]), float(args[1]))
    elif cmd == "press":
        cmd_press(int(args[0]), args[1], float(args[2]))
    elif cmd == "focus-events":
        cmd_focus_events(int(args[0]), float(args[1]))
    elif cmd == "texts":
        cmd_texts(int(args[0]), float(args[1]))
    else:
        sys.exit("atspi: unknown command " + cmd)

#!/usr/bin/python3
"""A new time zone shows at the next tick, and in the date line of a mood chosen right after:
the system's zone link /etc/localtime replaced as timedatectl replaces it (a new link renamed
over the old), in a private mount namespace whose /etc is an overlay of the real one, and the
file that TZ names replaced the same way. The two zones lie 26 hours apart, so both the hour
and the date change."""
import datetime

from e2e import *

ZONEINFO = "/usr/share/zoneinfo"
# Etc/GMT-14 is UTC+14 and Etc/GMT+12 is UTC-12 (POSIX counts the other way).
EAST, WEST = ("Etc/GMT-14", 14), ("Etc/GMT+12", -12)
WEEKDAYS = "月火水木金土日"  # Python's Monday first
OVERLAY = os.path.join(TMP, "etc-overlay")


def local(offset, at):
    return datetime.datetime.fromtimestamp(at, datetime.timezone(datetime.timedelta(hours=offset)))


def hours_now(offset):
    """The hour of the zone a moment ago and now: a tick may fall on either side of a turn."""
    now = time.time()
    return {local(offset, now - 1.5).hour, local(offset, now).hour}


def dates_now(offset):
    now = time.time()
    return {d.strftime("%m/%d ") + "(%s)" % WEEKDAYS[d.weekday()] for d in (local(offset, now - 3), local(offset, now))}


def clock_in(zone):
    text = lines(program, 2).clock
    hour = int(text.split(":")[0]) if re.fullmatch(r"\d\d:\d\d:\d\d", text or "") else None
    if hour not in hours_now(zone[1]):
        raise Fail("the clock reads %r, not an hour of %s (%s)" % (text, zone[0], sorted(hours_now(zone[1]))))
    return text


def date_in(zone):
    text = lines(program, 2).date
    if text not in dates_now(zone[1]):
        raise Fail("the date line reads %r, %s's date is %s" % (text, zone[0], sorted(dates_now(zone[1]))))
    return text


def replace_link(link, target, inside=None):
    """A new link to target renamed over link, in the program's mount namespace where given."""
    script = 'ln -sfn "$1" "$2.new" && mv -T "$2.new" "$2"'
    cmd = ["sh", "-c", script, "sh", target, link]
    if inside:
        cmd = ["nsenter", "-t", str(inside), "-m"] + cmd
    return subprocess.run(cmd, stderr=subprocess.PIPE, text=True)


# The namespace's /etc: an overlay with the writes on a tmpfs, so the real /etc stays as it is.
NAMESPACE_SETUP = (
    'mount -t tmpfs none "$1" && mkdir "$1/up" "$1/work" && '
    'mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/up,workdir=$1/work" /etc && '
    'ln -sfn "$2" /etc/localtime')


def namespace_wrapper():
    os.makedirs(OVERLAY, exist_ok=True)
    return ["unshare", "-m", "--propagation", "private", "sh", "-c",
            NAMESPACE_SETUP + ' && shift 2 && exec "$@"', "sh", OVERLAY, os.path.join(ZONEINFO, EAST[0])]


def namespaces_refused():
    """Why a private mount namespace with an overlay on /etc cannot be had here, or None."""
    if not shutil.which("unshare") or not shutil.which("nsenter"):
        return "unshare or nsenter missing"
    probe = subprocess.Popen(namespace_wrapper() + ["sleep", "30"], stderr=subprocess.PIPE, text=True)
    try:
        # Once its /etc is the overlay (the link there is the namespace's own), enter it as the
        # test will.
        deadline = time.monotonic() + 5
        while probe.poll() is None and time.monotonic() < deadline:
            entered = subprocess.run(["nsenter", "-t", str(probe.pid), "-m", "readlink", "/etc/localtime"],
                                     stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if entered.stdout.strip().endswith(EAST[0]):
                return None
            time.sleep(0.05)
        if probe.poll() is not None:
            return "a private mount namespace with an overlay on /etc is refused: " + probe.stderr.read().strip()
        return "the private mount namespace cannot be entered: " + entered.stderr.strip()
    finally:
        end(probe)


def start_in_system_zone():
    """The program with TZ unset, /etc/localtime pointing to EAST in its own namespace; the
    function that points the link to another zone."""
    p = Program(unset=("TZ",), wrapper=namespace_wrapper())
    return p, lambda zone: replace_link("/etc/localtime", os.path.join(ZONEINFO, zone), inside=p.pid)


def start_with_tz_file():
    link = os.path.join(TMP, "zone")
    os.symlink(os.path.join(ZONEINFO, EAST[0]), link)
    p = Program({"TZ": ":" + link})
    return p, lambda zone: replace_link(link, os.path.join(ZONEINFO, zone))


ROWS = [
    ("the system's zone link", start_in_system_zone, namespaces_refused),
    ("the file TZ names", start_with_tz_file, lambda: None),
]

write_win_ini("iTime=1", "iTLZero=1")  # 24-hour clock, two-digit hour
copy_pictures()
for what, start, refused in ROWS:
    if not all(os.path.exists(os.path.join(ZONEINFO, z)) for z, _ in (EAST, WEST)):
        skip(what, "the zone database (tzdata) is not installed")
        continue
    why = refused()
    if why:
        skip(what, why)
        continue
    program, point_to = start()
    program.main_window()
    if next_line(program, "clock", "", 4) is None:
        bail_out("%s: the clock line stayed empty" % what)
    check("%s: the clock shows %s's hour" % (what, EAST[0]), poll, 2, clock_in, EAST)
    replaced = point_to(WEST[0])
    if replaced.returncode != 0:
        bail_out("%s: could not replace the link: %s" % (what, replaced.stderr.strip()))
    changed_at = time.monotonic()
    # The next tick comes within a second; a tick already under way as the link changed may
    # show the old zone once more.
    shown = check("%s replaced: the clock shows %s's hour at the next tick" % (what, WEST[0]),
                  poll, 1.5, clock_in, WEST)
    if shown:
        say("%s: the new hour showed %.2f s after the change (%s)" % (what, time.monotonic() - changed_at, shown))
    try:
        choose_mood(program, 1)
    except Fail as e:
        not_ok("%s replaced: the menu works" % what, str(e))
    check("%s replaced: 元気！！ then writes %s's date" % (what, WEST[0]), poll, 3, date_in, WEST)
    check_eq("%s: the window closes with exit code 0" % what, program.close(), 0)
finish()

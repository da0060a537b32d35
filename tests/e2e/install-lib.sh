# Helpers of the installation tests (test_install.sh, test_deb.sh), sourced by them: checks that
# print "ok - ..." or "not ok - ...", reading the installed desktop entry, and starting the
# installed program the way a desktop launcher does.

set -u

PORUKARI=${PORUKARI:-$(cd "$(dirname "$0")/../.." && pwd)/build/porukari}
SRC=${SRC:-$(cd "$(dirname "$0")/../.." && pwd)}
BUILD_DIR=$(cd "$(dirname "$PORUKARI")" && pwd)
TMP=$(mktemp -d "${TMPDIR:-/tmp}/porukari-install.XXXXXX")
PICTURES="1.bmp 2.bmp 3.bmp 4.bmp 5.bmp 6.bmp"
TITLE=ポルカリ

passed=0
failed=0
launched_pid=""

cleanup_install_lib() {
    if [ -n "$launched_pid" ]; then kill "$launched_pid" 2>/dev/null; fi
    rm -rf "$TMP"
}
trap cleanup_install_lib EXIT

ok() { echo "ok - $1"; passed=$((passed + 1)); }

# not_ok DESCRIPTION [DETAIL]: the detail (a command's output) is shown indented under it.
not_ok() {
    echo "not ok - $1"
    [ -n "${2:-}" ] && printf '%s\n' "$2" | sed 's/^/#   /'
    failed=$((failed + 1))
}

# check DESCRIPTION COMMAND...: passes when the command succeeds; its output is shown otherwise.
check() {
    local what=$1 out
    shift
    if out=$("$@" 2>&1); then ok "$what"; else not_ok "$what" "$out"; fi
}

check_eq() {
    if [ "$2" = "$3" ]; then ok "$1"; else not_ok "$1" "got:      '$2'"$'\n'"expected: '$3'"; fi
}

# check_silent DESCRIPTION COMMAND...: the command succeeds and prints nothing (validators print
# their warnings and still exit 0).
check_silent() {
    local what=$1 out
    shift
    if out=$("$@" 2>&1) && [ -z "$out" ]; then ok "$what"; else not_ok "$what" "$out"; fi
}

finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

# desktop_value FILE KEY: the value of KEY in the [Desktop Entry] group (KEY[xx] lines are others).
desktop_value() {
    awk -v key="$2" '
        /^\[/ { group = $0; next }
        group == "[Desktop Entry]" && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }
    ' "$1"
}

# changelog_version [upstream]: the package version of debian/changelog's top entry, or with
# "upstream" the part before the Debian revision.
changelog_version() {
    local v
    v=$(dpkg-parsechangelog -l "$SRC/debian/changelog" -S Version)
    if [ "${1:-}" = upstream ]; then echo "${v%-*}"; else echo "$v"; fi
}

# same_pixels A B: the two pictures have the same size and the same pixels, transparency included.
same_pixels() {
    local diff
    diff=$(compare -metric AE "$1" "$2" null: 2>&1) || { echo "$1 and $2 differ in $diff pixels"; return 1; }
}

# launch_entry DESCRIPTION ROOT DESKTOP_FILE BINDIR: starts the program as a launcher does from
# the desktop entry: the command of Exec= (found in BINDIR when it is a bare name, as on PATH)
# in the directory of Path=, both under ROOT (a DESTDIR, or "" for the real system). Then checks
# that the window shows, that the program runs in the data directory with the six pictures, that
# the window's class is the entry's StartupWMClass, and that closing the window ends it with 0.
launch_entry() {
    local what=$1 root=$2 entry=$3 bindir=$4
    local exec_line path command dir window wm_class rc i
    exec_line=$(desktop_value "$entry" Exec)
    path=$(desktop_value "$entry" Path)
    command=${exec_line%% *}
    case $command in
        /*) command=$root$command ;;
        *) command=$root$bindir/$command ;;
    esac
    dir=$root$path
    if [ ! -x "$command" ]; then not_ok "$what: Exec= names an installed program" "$command"; return; fi
    if [ ! -d "$dir" ]; then not_ok "$what: Path= names an installed directory" "$dir"; return; fi

    (cd "$dir" && exec "$command" >"$TMP/launch.log" 2>&1) &
    launched_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$TITLE\$" 2>/dev/null | head -n1)
    if [ -z "$window" ]; then
        not_ok "$what: the window shows" "$(cat "$TMP/launch.log")"
        return
    fi
    ok "$what: the window shows"
    check_eq "$what: the window belongs to the launched process" \
        "$(xdotool getwindowpid "$window" 2>&1)" "$launched_pid"
    check_eq "$what: the program runs in the data directory" \
        "$(readlink "/proc/$launched_pid/cwd")" "$(cd "$dir" && pwd -P)"
    local missing="" p
    for p in $PICTURES; do
        [ -f "/proc/$launched_pid/cwd/$p" ] || missing="$missing $p"
    done
    check_eq "$what: its working directory holds the six pictures" "${missing# }" ""
    wm_class=$(xprop -id "$window" WM_CLASS 2>&1)
    case $wm_class in
        *\"$(desktop_value "$entry" StartupWMClass)\"*) ok "$what: StartupWMClass is one of the window's WM_CLASS names" ;;
        *) not_ok "$what: StartupWMClass is one of the window's WM_CLASS names" \
               "StartupWMClass=$(desktop_value "$entry" StartupWMClass), window: $wm_class" ;;
    esac

    wmctrl -c "$TITLE"
    for i in $(seq 100); do
        kill -0 "$launched_pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$launched_pid" 2>/dev/null; then
        not_ok "$what: closing the window ends the program" "still running 10 s after wmctrl -c"
        kill "$launched_pid"
        wait "$launched_pid" 2>/dev/null
    else
        wait "$launched_pid"
        rc=$?
        check_eq "$what: closing the window ends the program with exit code 0" "$rc" 0
    fi
    launched_pid=""
}

/* ticklag: how late after each wall-clock second a clock's window is repainted, as the X
 * server reports it through DAMAGE.
 *   ticklag [-t SECONDS] [-f FIND_SECONDS] [-r RAWFILE] TARGET...
 *   TARGET  LABEL=pid:PID[@X,Y,W,H]   the viewable window whose _NET_WM_PID is PID
 *           LABEL=name:NAME[@X,Y,W,H] the viewable window whose WM_NAME or _NET_WM_NAME is NAME
 * @X,Y,W,H limits the count to damage that touches that rectangle of the window (the clock
 * line); damage elsewhere is counted apart as "other".
 *
 * Damage is taken on the client window itself (a reparenting window manager's frame would
 * also report its own drawing), at the raw-rectangle level, and stamped with CLOCK_REALTIME
 * as it arrives. Rectangles less than CLUSTER_GAP apart form one repaint. A repaint belongs to
 * the second it follows, or to the next one when it comes at most EARLY before that second's
 * start (a clock that rounds to the nearest second may draw a little early). For each of
 * SECONDS whole seconds (default 60) the lag is that of the second's first repaint; a second
 * with none is skipped, one with more than one is repeated.
 *
 * Prints one line per target:
 *   LABEL window=0xW seconds=N painted=N skipped=N repeated=N other=N median_ms=M p99_ms=P max_ms=X
 * Exit 1 when a target's window cannot be found within FIND_SECONDS (default 10).
 *
 *   ticklag -t SECONDS -i FIRST < TIMES
 * replays recorded damage instead of watching a display, to check the counting: one rectangle
 * a line as seconds since the epoch ("100.0015"), followed by "other" when it lies outside the
 * clock line; the seconds counted start at FIRST. Prints the line for the label "replay". */
#define _POSIX_C_SOURCE 200809L
#include <math.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <xcb/damage.h>

#include "xwin.h"

#define NS_PER_S 1000000000LL
#define NS_PER_MS 1000000LL
static const int64_t CLUSTER_GAP = 20 * NS_PER_MS;
static const int64_t EARLY = 100 * NS_PER_MS;

struct times {
    int64_t *at; /* start of each repaint, CLOCK_REALTIME ns */
    size_t n, cap;
    int64_t last; /* the latest rectangle of the current repaint */
};

struct target {
    const char *label;
    uint32_t pid;
    const char *name;
    int has_area;
    int16_t ax, ay;
    uint16_t aw, ah;
    xcb_window_t window;
    int gone;
    struct times clock_line, other;
};

static void add_rectangle(struct times *t, int64_t now)
{
    if (t->n == 0 || now - t->last > CLUSTER_GAP) {
        if (t->n == t->cap) {
            t->cap = t->cap ? 2 * t->cap : 256;
            t->at = realloc(t->at, t->cap * sizeof *t->at);
            if (!t->at) {
                perror("ticklag");
                exit(2);
            }
        }
        t->at[t->n++] = now;
    }
    t->last = now;
}

static int parse_target(char *arg, struct target *t)
{
    memset(t, 0, sizeof *t);
    char *eq = strchr(arg, '=');
    if (!eq)
        return 0;
    *eq = '\0';
    t->label = arg;
    char *what = eq + 1;
    char *at = strrchr(what, '@');
    if (at) {
        int x, y, w, h;
        if (sscanf(at + 1, "%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 || h <= 0)
            return 0;
        *at = '\0';
        t->has_area = 1;
        t->ax = (int16_t)x;
        t->ay = (int16_t)y;
        t->aw = (uint16_t)(w > 65535 ? 65535 : w);
        t->ah = (uint16_t)(h > 65535 ? 65535 : h);
    }
    if (strncmp(what, "pid:", 4) == 0) {
        t->pid = (uint32_t)strtoul(what + 4, NULL, 10);
        return t->pid != 0;
    }
    if (strncmp(what, "name:", 5) == 0) {
        t->name = what + 5;
        return *t->name != '\0';
    }
    return 0;
}

static int touches_area(const struct target *t, const xcb_rectangle_t *r)
{
    if (!t->has_area)
        return 1;
    return r->x < t->ax + t->aw && t->ax < r->x + r->width && r->y < t->ay + t->ah && t->ay < r->y + r->height;
}

static int compare_lag(const void *a, const void *b)
{
    const int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return (x > y) - (x < y);
}

/* Lags of the seconds [first, first + seconds), in ns; INT64_MIN where a second had no repaint. */
static void lags_per_second(const struct times *t, int64_t first, int seconds, int64_t *lag, int *count)
{
    for (int s = 0; s < seconds; ++s) {
        lag[s] = INT64_MIN;
        count[s] = 0;
    }
    for (size_t i = 0; i < t->n; ++i) {
        const int64_t owner = (t->at[i] + EARLY) / NS_PER_S; /* the second this repaint shows */
        const int64_t s = owner - first;
        if (s < 0 || s >= seconds)
            continue;
        if (count[s]++ == 0)
            lag[s] = t->at[i] - owner * NS_PER_S;
    }
}

static void report(const struct target *t, int64_t first, int seconds, FILE *raw)
{
    int64_t *lag = calloc(seconds, sizeof *lag);
    int64_t *sorted = calloc(seconds, sizeof *sorted);
    int *count = calloc(seconds, sizeof *count);
    if (!lag || !sorted || !count) {
        perror("ticklag");
        exit(2);
    }
    lags_per_second(&t->clock_line, first, seconds, lag, count);
    int painted = 0, skipped = 0, repeated = 0;
    for (int s = 0; s < seconds; ++s) {
        if (count[s] == 0)
            ++skipped;
        else
            sorted[painted++] = lag[s];
        if (count[s] > 1)
            ++repeated;
        if (raw)
            fprintf(raw, "%s second=%lld repaints=%d lag_ms=%.3f\n", t->label, (long long)(first + s), count[s],
                    count[s] ? lag[s] / 1e6 : NAN);
    }
    qsort(sorted, painted, sizeof *sorted, compare_lag);
    double median = NAN, p99 = NAN, max = NAN;
    if (painted > 0) {
        median = painted % 2 ? sorted[painted / 2] / 1e6 : (sorted[painted / 2 - 1] + sorted[painted / 2]) / 2e6;
        /* Nearest rank: the smallest lag that at least 99 % of the seconds do not exceed. */
        int rank = (int)ceil(0.99 * painted);
        p99 = sorted[rank - 1] / 1e6;
        max = sorted[painted - 1] / 1e6;
    }
    printf("%s window=0x%x seconds=%d painted=%d skipped=%d repeated=%d other=%zu median_ms=%.3f p99_ms=%.3f "
           "max_ms=%.3f%s\n",
           t->label, t->window, seconds, painted, skipped, repeated, t->other.n, median, p99, max,
           t->gone ? " gone=1" : "");
    free(lag);
    free(sorted);
    free(count);
}

/* "100.0015" as nanoseconds, without the rounding of a double. */
static int parse_time(const char *text, int64_t *ns)
{
    char *end;
    const long long whole = strtoll(text, &end, 10);
    int64_t fraction = 0, scale = NS_PER_S;
    if (*end == '.')
        for (++end; *end >= '0' && *end <= '9'; ++end)
            if (scale > 1) {
                scale /= 10;
                fraction += (*end - '0') * scale;
            }
    if (end == text)
        return 0;
    *ns = whole * NS_PER_S + fraction;
    return 1;
}

static int replay(int64_t first, int seconds)
{
    struct target t = {.label = "replay"};
    char line[256];
    while (fgets(line, sizeof line, stdin)) {
        int64_t at;
        if (!parse_time(line, &at)) {
            fprintf(stderr, "ticklag: cannot read the time '%s'\n", line);
            return 2;
        }
        add_rectangle(strstr(line, "other") ? &t.other : &t.clock_line, at);
    }
    report(&t, first, seconds, NULL);
    return 0;
}

int main(int argc, char *argv[])
{
    int seconds = 60;
    double find_s = 10;
    const char *raw_path = NULL;
    const char *replay_first = NULL;
    int opt;
    while ((opt = getopt(argc, argv, "t:f:r:i:")) != -1) {
        if (opt == 't')
            seconds = atoi(optarg);
        else if (opt == 'f')
            find_s = atof(optarg);
        else if (opt == 'r')
            raw_path = optarg;
        else if (opt == 'i')
            replay_first = optarg;
        else
            return 2;
    }
    if (replay_first)
        return seconds < 1 ? 2 : replay(strtoll(replay_first, NULL, 10), seconds);
    const int n = argc - optind;
    if (n < 1 || seconds < 1) {
        fprintf(stderr, "usage: ticklag [-t SECONDS] [-f FIND_SECONDS] [-r RAWFILE] LABEL=pid:PID[@X,Y,W,H]|LABEL=name:NAME[@X,Y,W,H]...\n");
        return 2;
    }
    struct target *targets = calloc(n, sizeof *targets);
    for (int i = 0; i < n; ++i)
        if (!parse_target(argv[optind + i], &targets[i])) {
            fprintf(stderr, "ticklag: cannot read the target '%s'\n", argv[optind + i]);
            return 2;
        }

    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "ticklag: cannot open the display\n");
        return 2;
    }
    uint8_t damage_event = 0;
    if (!init_damage(c, &damage_event)) {
        fprintf(stderr, "ticklag: the X server has no DAMAGE extension\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    const int64_t find_deadline = monotonic_ns() + (int64_t)(find_s * 1e9);
    for (int i = 0; i < n; ++i) {
        struct target *t = &targets[i];
        while ((t->window = find_window(c, root, t->pid, t->name)) == XCB_WINDOW_NONE) {
            if (monotonic_ns() >= find_deadline) {
                printf("%s error=nowindow\n", t->label);
                return 1;
            }
            sleep_ms(20);
        }
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, t->window, XCB_CW_EVENT_MASK, &mask);
        xcb_damage_create(c, xcb_generate_id(c), t->window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    }
    xcb_flush(c);

    /* Whole seconds only, starting with the first one whose early margin is still ahead. */
    const int64_t first = (realtime_ns() + EARLY) / NS_PER_S + 1;
    const int64_t end = (first + seconds) * NS_PER_S - EARLY + CLUSTER_GAP;
    struct pollfd pfd = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
    for (;;) {
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c))) {
            const int64_t now = realtime_ns();
            const uint8_t type = ev->response_type & 0x7f;
            if (type == damage_event + XCB_DAMAGE_NOTIFY) {
                const xcb_damage_notify_event_t *e = (const xcb_damage_notify_event_t *)ev;
                for (int i = 0; i < n; ++i)
                    if (targets[i].window == e->drawable)
                        add_rectangle(touches_area(&targets[i], &e->area) ? &targets[i].clock_line : &targets[i].other,
                                      now);
            } else if (type == XCB_DESTROY_NOTIFY) {
                const xcb_destroy_notify_event_t *e = (const xcb_destroy_notify_event_t *)ev;
                for (int i = 0; i < n; ++i)
                    if (targets[i].window == e->window)
                        targets[i].gone = 1;
            }
            free(ev);
        }
        if (xcb_connection_has_error(c)) {
            fprintf(stderr, "ticklag: lost the display\n");
            return 2;
        }
        const int64_t now = realtime_ns();
        if (now >= end)
            break;
        int timeout_ms = (int)((end - now) / NS_PER_MS) + 1;
        poll(&pfd, 1, timeout_ms > 1000 ? 1000 : timeout_ms);
    }

    FILE *raw = raw_path ? fopen(raw_path, "w") : NULL;
    for (int i = 0; i < n; ++i)
        report(&targets[i], first, seconds, raw);
    if (raw)
        fclose(raw);
    xcb_disconnect(c);
    return 0;
}

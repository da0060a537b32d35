/* startup: times one start of a program, from exec to its main window becoming viewable and
 * to the first drawing in it, as the X server sees them; then ends the program.
 *   startup [-w SECONDS] [-l LOGFILE] -- COMMAND ARGS...
 * Prints "map_ms=M paint_ms=P" (paint_ms=-1 when nothing was drawn within a second of the
 * map). The program's output goes to LOGFILE (default /dev/null). Exit 1 when no window of
 * the program became viewable within SECONDS (default 15). */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>

#include "xwin.h"

/* Every window created on the root during the run: most are helpers or the window manager's
 * frames, so each is watched until one turns out to be the program's. */
struct watched {
    xcb_window_t window;
    int64_t first_damage_ns; /* 0 until something is drawn in it */
};

static struct watched *watched;
static size_t n_watched, cap_watched;

static struct watched *watch(xcb_window_t w)
{
    for (size_t i = 0; i < n_watched; ++i)
        if (watched[i].window == w)
            return &watched[i];
    if (n_watched == cap_watched) {
        cap_watched = cap_watched ? 2 * cap_watched : 16;
        watched = realloc(watched, cap_watched * sizeof *watched);
        if (!watched) {
            perror("startup");
            exit(2);
        }
    }
    watched[n_watched] = (struct watched){w, 0};
    return &watched[n_watched++];
}

static struct watched *find(xcb_window_t w)
{
    for (size_t i = 0; i < n_watched; ++i)
        if (watched[i].window == w)
            return &watched[i];
    return NULL;
}

static void end_child(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, NULL, WNOHANG) == pid)
            return;
        sleep_ms(10);
    }
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
}

int main(int argc, char *argv[])
{
    double wait_s = 15;
    const char *log = "/dev/null";
    int opt;
    while ((opt = getopt(argc, argv, "w:l:")) != -1) {
        if (opt == 'w')
            wait_s = atof(optarg);
        else if (opt == 'l')
            log = optarg;
        else
            return 2;
    }
    if (optind >= argc) {
        fprintf(stderr, "usage: startup [-w SECONDS] [-l LOGFILE] -- COMMAND ARGS...\n");
        return 2;
    }

    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "startup: cannot open the display\n");
        return 2;
    }
    uint8_t damage_event = 0;
    if (!init_damage(c, &damage_event)) {
        fprintf(stderr, "startup: the X server has no DAMAGE extension\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t root_mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    /* Checked, so that the selection is in force before the program starts. */
    if (xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &root_mask))) {
        fprintf(stderr, "startup: cannot watch the root window\n");
        return 2;
    }

    const int64_t t0 = monotonic_ns();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("startup: fork");
        return 2;
    }
    if (pid == 0) {
        const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        close(xcb_get_file_descriptor(c));
        execvp(argv[optind], argv + optind);
        fprintf(stderr, "startup: cannot run %s: %s\n", argv[optind], strerror(errno));
        _exit(127);
    }

    const int64_t deadline = t0 + (int64_t)(wait_s * 1e9);
    xcb_window_t target = XCB_WINDOW_NONE;
    int64_t map_ns = 0, paint_deadline = 0;
    struct pollfd pfd = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
    for (;;) {
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c))) {
            const int64_t now = monotonic_ns();
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const xcb_create_notify_event_t *e = (const xcb_create_notify_event_t *)ev;
                if (e->parent == root && !e->override_redirect) {
                    watch(e->window);
                    const uint32_t mask = XCB_EVENT_MASK_VISIBILITY_CHANGE;
                    xcb_change_window_attributes(c, e->window, XCB_CW_EVENT_MASK, &mask);
                    xcb_damage_create(c, xcb_generate_id(c), e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(c);
                }
            } else if (type == XCB_VISIBILITY_NOTIFY && target == XCB_WINDOW_NONE) {
                const xcb_visibility_notify_event_t *e = (const xcb_visibility_notify_event_t *)ev;
                if (find(e->window) && window_pid(c, e->window) == (uint32_t)pid) {
                    target = e->window;
                    map_ns = now;
                    paint_deadline = now + 1000000000;
                }
            } else if (type == damage_event + XCB_DAMAGE_NOTIFY) {
                const xcb_damage_notify_event_t *e = (const xcb_damage_notify_event_t *)ev;
                struct watched *w = find(e->drawable);
                if (w && !w->first_damage_ns)
                    w->first_damage_ns = now;
            }
            free(ev);
        }
        if (xcb_connection_has_error(c)) {
            fprintf(stderr, "startup: lost the display\n");
            end_child(pid);
            return 2;
        }
        const int64_t now = monotonic_ns();
        if (target != XCB_WINDOW_NONE && (find(target)->first_damage_ns || now >= paint_deadline))
            break;
        if (target == XCB_WINDOW_NONE && now >= deadline) {
            fprintf(stderr, "startup: no window of %s became viewable within %.0f s\n", argv[optind], wait_s);
            end_child(pid);
            return 1;
        }
        if (target == XCB_WINDOW_NONE && waitpid(pid, NULL, WNOHANG) == pid) {
            fprintf(stderr, "startup: %s ended before its window showed\n", argv[optind]);
            return 1;
        }
        const int64_t until = target != XCB_WINDOW_NONE ? paint_deadline : deadline;
        int timeout_ms = (int)((until - now) / 1000000) + 1;
        if (timeout_ms > 100)
            timeout_ms = 100; /* look at the child now and then */
        poll(&pfd, 1, timeout_ms);
    }
    end_child(pid);

    const int64_t painted = find(target)->first_damage_ns;
    printf("map_ms=%.2f paint_ms=%.2f\n", (map_ns - t0) / 1e6, painted ? (painted - t0) / 1e6 : -1.0);
    xcb_disconnect(c);
    return 0;
}

/* barexcb: the floors of what any X11 client costs that ticks each second, with no toolkit.
 *   barexcb --copy   woken at each whole second by a timerfd, it shows the second by one copy,
 *                    inside the X server, of a digit-sized pixmap the server already holds (one
 *                    black, one white, by turns; no exposure events asked for): the least any
 *                    X11 client can cost whose window shows a change every second
 *   barexcb --wake   woken so, it reads its timer and sends nothing: the least a wake-up costs
 * Its window is porukari's size, white, titled "bare xcb window", with _NET_WM_PID set so that
 * the bench finds it by its process. */
#define _GNU_SOURCE
#include <errno.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

enum { CELL_W = 40, CELL_H = 64, DIGITS_X = 136, DIGITS_Y = 64 };

static void arm_for_next_second(int fd)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct itimerspec at = {0};
    at.it_value.tv_sec = now.tv_sec + 1;
    timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &at, NULL);
}

static xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

int main(int argc, char *argv[])
{
    const int copy = argc == 2 && strcmp(argv[1], "--copy") == 0;
    if (argc != 2 || (!copy && strcmp(argv[1], "--wake") != 0)) {
        fprintf(stderr, "usage: barexcb --copy | --wake\n");
        return 2;
    }
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "barexcb: no X display\n");
        return 1;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t window = xcb_generate_id(c);
    const uint32_t values[] = {screen->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 376, 155, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const char title[] = "bare xcb window";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        sizeof title - 1, title);
    const uint32_t pid = (uint32_t)getpid();
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);

    xcb_gcontext_t gc = xcb_generate_id(c);
    const uint32_t no_exposures[] = {0};
    xcb_create_gc(c, gc, window, XCB_GC_GRAPHICS_EXPOSURES, no_exposures);
    xcb_pixmap_t pixmaps[2];
    const xcb_rectangle_t all = {0, 0, CELL_W, CELL_H};
    for (int i = 0; i < 2; ++i) {
        pixmaps[i] = xcb_generate_id(c);
        xcb_create_pixmap(c, screen->root_depth, pixmaps[i], window, CELL_W, CELL_H);
        const uint32_t colour[] = {i == 0 ? screen->black_pixel : screen->white_pixel};
        xcb_change_gc(c, gc, XCB_GC_FOREGROUND, colour);
        xcb_poly_fill_rectangle(c, pixmaps[i], gc, 1, &all);
    }
    xcb_map_window(c, window);
    xcb_flush(c);

    const int timer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC);
    arm_for_next_second(timer);
    struct pollfd fds[2] = {{timer, POLLIN, 0}, {xcb_get_file_descriptor(c), POLLIN, 0}};
    int black = 0;
    for (;;) {
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return 1;
        if (fds[1].revents) {
            xcb_generic_event_t *e;
            while ((e = xcb_poll_for_event(c)))
                free(e);
            if (xcb_connection_has_error(c))
                return 0;  /* the server is gone */
        }
        if (fds[0].revents & POLLIN) {
            uint64_t expirations;
            (void)!read(timer, &expirations, sizeof expirations);
            if (copy) {
                black = !black;
                xcb_copy_area(c, pixmaps[black ? 0 : 1], window, gc, 0, 0, DIGITS_X, DIGITS_Y, CELL_W, CELL_H);
                xcb_flush(c);
            }
            arm_for_next_second(timer);
        }
    }
}

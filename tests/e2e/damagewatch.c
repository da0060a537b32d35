/* Prints every area the X server reports drawn in one window (DAMAGE, raw rectangles), for the
 * end-to-end checks of what a change repaints:
 *   damagewatch WINDOW SECONDS
 * prints "ready" once it listens, then "MS X Y W H" for each drawing within SECONDS, MS the
 * milliseconds since "ready" and X Y W H the rectangle in the window's coordinates.
 * Ends with 1 when the window does not exist or the server has no DAMAGE. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "xwin.h"

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: damagewatch WINDOW SECONDS\n");
        return 2;
    }
    const xcb_window_t window = (xcb_window_t)strtoul(argv[1], NULL, 0);
    const int64_t seconds = atoll(argv[2]);
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "damagewatch: no X display\n");
        return 1;
    }
    uint8_t damage_event = 0;
    if (!init_damage(c, &damage_event)) {
        fprintf(stderr, "damagewatch: the X server has no DAMAGE\n");
        return 1;
    }
    xcb_void_cookie_t made =
        xcb_damage_create_checked(c, xcb_generate_id(c), window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_generic_error_t *error = xcb_request_check(c, made);
    if (error) {
        fprintf(stderr, "damagewatch: no window 0x%x\n", window);
        free(error);
        return 1;
    }
    const int64_t start = monotonic_ns();
    printf("ready\n");
    fflush(stdout);
    const int64_t end = start + seconds * 1000000000;
    for (int64_t now = start; now < end; now = monotonic_ns()) {
        struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&p, 1, (int)((end - now) / 1000000) + 1);
        xcb_generic_event_t *ev;
        while ((ev = xcb_poll_for_event(c))) {
            if ((ev->response_type & 0x7f) == damage_event + XCB_DAMAGE_NOTIFY) {
                const xcb_damage_notify_event_t *d = (const xcb_damage_notify_event_t *)ev;
                printf("%lld %d %d %d %d\n", (long long)((monotonic_ns() - start) / 1000000), d->area.x, d->area.y,
                       d->area.width, d->area.height);
                fflush(stdout);
            }
            free(ev);
        }
        if (xcb_connection_has_error(c))
            return 1;
    }
    xcb_disconnect(c);
    return 0;
}

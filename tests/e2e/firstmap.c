/* Watches a program's window come up and prints its size as the screen first shows it, and
 * every change that follows, from the X events themselves (a poll would come too late for a
 * correction made a few milliseconds after the map):
 *   firstmap NAME SECONDS [X,Y,W,H]
 * prints "ready" once it listens (start the program after that), then
 *   "first CLIENT_W CLIENT_H L R T B" when the window named NAME and its frame are both mapped,
 *   "grab NONWHITE TOTAL MS"          what the client area held as soon as it showed, MS
 *                                     milliseconds after the first: how many of its pixels were
 *                                     not white, of how many (leaving out the rectangle X,Y,W,H
 *                                     of the client, if given; "- - -" when it could not be
 *                                     grabbed),
 *   "then CLIENT_W CLIENT_H L R T B"  for each later change of the client size or of the frame
 * extents within SECONDS; L R T B are _NET_FRAME_EXTENTS, or "- - - -" while there are none.
 * Ends with 1 when no such window maps within 30 s. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

#include "xwin.h"

enum { MAX_WINDOWS = 256 };

struct watched {
    xcb_window_t id;
    int width, height;
    int extents[4]; /* left right top bottom; extents[0] < 0: none */
};

static struct watched windows[MAX_WINDOWS];
static int nwindows;

static struct watched *watched_of(xcb_window_t id)
{
    for (int i = 0; i < nwindows; ++i)
        if (windows[i].id == id)
            return &windows[i];
    return NULL;
}

static void read_extents(xcb_connection_t *c, struct watched *w, xcb_atom_t extents)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w->id, extents, XCB_ATOM_CARDINAL, 0, 4), NULL);
    w->extents[0] = -1;
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 16) {
        const uint32_t *v = xcb_get_property_value(r);
        for (int i = 0; i < 4; ++i)
            w->extents[i] = (int)v[i];
    }
    free(r);
}

/* Whether frame is window or one of its ancestors. */
static int holds(xcb_connection_t *c, xcb_window_t frame, xcb_window_t window)
{
    while (window != XCB_WINDOW_NONE) {
        if (window == frame)
            return 1;
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, window), NULL);
        if (!t)
            return 0;
        xcb_window_t parent = t->parent == t->root ? XCB_WINDOW_NONE : t->parent;
        free(t);
        window = parent;
    }
    return 0;
}

/* Whether the child of the root that holds window (its frame, or itself) is mapped. */
static int top_mapped(xcb_connection_t *c, xcb_window_t window)
{
    for (;;) {
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, window), NULL);
        if (!t)
            return 0;
        const int at_top = t->parent == t->root;
        const xcb_window_t parent = t->parent;
        free(t);
        if (at_top)
            break;
        window = parent;
    }
    xcb_get_window_attributes_reply_t *a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), NULL);
    const int mapped = a && a->map_state != XCB_MAP_STATE_UNMAPPED;
    free(a);
    return mapped;
}

/* Grabs the client area as the screen shows it and prints how many of its pixels are not white,
 * outside the rectangle skip (x, y, w, h; w = 0: none). Returns 0 when it cannot be grabbed yet. */
static int report_grab(xcb_connection_t *c, const struct watched *w, const int skip[4], int64_t shown_at)
{
    xcb_generic_error_t *error = NULL;
    xcb_get_image_reply_t *r = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w->id, 0, 0, (uint16_t)w->width, (uint16_t)w->height, ~0u),
        &error);
    if (error) {
        /* Not all of it on the screen yet, as a window manager may map it first and place it
         * after: the caller tries again. */
        free(error);
        return 0;
    }
    const int length = r ? xcb_get_image_data_length(r) : 0;
    if (!r || (r->depth != 24 && r->depth != 32) || length < w->width * w->height * 4) {
        printf("grab - - -\n"); /* not a 32-bit-per-pixel true-colour window: nothing to count */
        fflush(stdout);
        free(r);
        return 1;
    }
    const uint8_t *data = xcb_get_image_data(r);
    const int stride = length / w->height;
    int nonwhite = 0, total = 0;
    for (int y = 0; y < w->height; ++y)
        for (int x = 0; x < w->width; ++x) {
            if (skip[2] > 0 && x >= skip[0] && x < skip[0] + skip[2] && y >= skip[1] && y < skip[1] + skip[3])
                continue;
            uint32_t pixel;
            memcpy(&pixel, data + y * stride + x * 4, 4);
            ++total;
            nonwhite += (pixel & 0xFFFFFF) != 0xFFFFFF;
        }
    printf("grab %d %d %.1f\n", nonwhite, total, (double)(monotonic_ns() - shown_at) / 1e6);
    fflush(stdout);
    free(r);
    return 1;
}

/* Whether the window shows: it and every window that holds it are mapped. */
static int viewable(xcb_connection_t *c, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), NULL);
    const int shows = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return shows;
}

static void report(const char *what, const struct watched *w)
{
    if (w->extents[0] < 0)
        printf("%s %d %d - - - -\n", what, w->width, w->height);
    else
        printf("%s %d %d %d %d %d %d\n", what, w->width, w->height, w->extents[0], w->extents[1], w->extents[2],
               w->extents[3]);
    fflush(stdout);
}

int main(int argc, char **argv)
{
    int skip[4] = {0, 0, 0, 0};
    if ((argc != 3 && argc != 4) ||
        (argc == 4 && sscanf(argv[3], "%d,%d,%d,%d", &skip[0], &skip[1], &skip[2], &skip[3]) != 4)) {
        fprintf(stderr, "usage: firstmap NAME SECONDS [X,Y,W,H]\n");
        return 2;
    }
    const char *name = argv[1];
    const int64_t watch_ns = (int64_t)(atof(argv[2]) * 1e9);
    xcb_connection_t *c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "firstmap: no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t extents_atom = intern_atom(c, "_NET_FRAME_EXTENTS");
    const uint32_t root_mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &root_mask);
    xcb_flush(c);
    printf("ready\n");
    fflush(stdout);

    struct watched *client = NULL;
    int client_mapped = 0, frame_mapped = 0;
    int64_t shown_at = 0;
    const int64_t give_up = monotonic_ns() + 30 * (int64_t)1000000000;
    int last[6] = {0};

    int grabbed = 0;
    for (;;) {
        const int64_t now = monotonic_ns();
        const int64_t end = shown_at ? shown_at + watch_ns : give_up;
        if (now >= end)
            break;
        /* The grab waits for the client to show whole: a window manager may map it inside a
         * frame that it maps, or places on the screen, a moment later. Until then the client is
         * looked at every millisecond. */
        if (shown_at && !grabbed && viewable(c, client->id))
            grabbed = report_grab(c, client, skip, shown_at);
        xcb_generic_event_t *ev = xcb_poll_for_event(c);
        if (!ev) {
            if (xcb_connection_has_error(c))
                return 2;
            struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, shown_at && !grabbed ? 1 : (int)((end - now) / 1000000) + 1);
            continue;
        }
        switch (ev->response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            const xcb_create_notify_event_t *e = (const void *)ev;
            if (e->parent == root && nwindows < MAX_WINDOWS && !watched_of(e->window)) {
                struct watched *w = &windows[nwindows++];
                w->id = e->window;
                w->width = e->width;
                w->height = e->height;
                w->extents[0] = -1;
                const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(c, w->id, XCB_CW_EVENT_MASK, &mask);
                read_extents(c, w, extents_atom);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const xcb_configure_notify_event_t *e = (const void *)ev;
            struct watched *w = e->event == e->window ? watched_of(e->window) : NULL;
            if (w) {
                w->width = e->width;
                w->height = e->height;
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const xcb_property_notify_event_t *e = (const void *)ev;
            struct watched *w = watched_of(e->window);
            if (w && e->atom == extents_atom)
                read_extents(c, w, extents_atom);
            break;
        }
        case XCB_MAP_NOTIFY: {
            const xcb_map_notify_event_t *e = (const void *)ev;
            if (e->event != root) {
                struct watched *w = watched_of(e->window);
                if (w && !client && window_has_name(c, w->id, name)) {
                    client = w;
                    client_mapped = 1;
                    frame_mapped = top_mapped(c, w->id); /* the frame may have come first */
                }
            } else if (client && holds(c, e->window, client->id)) {
                frame_mapped = 1;
            }
            break;
        }
        default:
            break;
        }
        free(ev);
        if (!client || !client_mapped || !frame_mapped)
            continue;
        const int now_state[6] = {client->width, client->height, client->extents[0], client->extents[1],
                                  client->extents[2], client->extents[3]};
        if (!shown_at) {
            shown_at = monotonic_ns();
            report("first", client);
            if (viewable(c, client->id))
                grabbed = report_grab(c, client, skip, shown_at);
        } else if (memcmp(now_state, last, sizeof last) != 0) {
            report("then", client);
        }
        memcpy(last, now_state, sizeof last);
    }
    if (shown_at && !grabbed)
        printf("grab - - -\n");
    return shown_at ? 0 : 1;
}

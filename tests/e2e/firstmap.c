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
 *   "late"                            at the end, when the program had drawn in the client
 *                                     before that grab (on a loaded machine its first paint can
 *                                     come first): the grab then cannot tell what the map showed,
 *   "then CLIENT_W CLIENT_H L R T B"  for each later change of the client size or of the frame
 * extents within SECONDS; L R T B are _NET_FRAME_EXTENTS, or "- - - -" while there are none.
 * Ends with 1 when no such window maps within 30 s. */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include "xwin.h"

enum { MAX_WINDOWS = 256 };

struct watched {
    xcb_window_t id;
    int width, height;
    int extents[4]; /* left right top bottom; extents[0] < 0: none */
    /* A drawing reported in it (DAMAGE) that may still turn out to be the X server's own
     * background fill, and the sequence number it came with; whether a drawing that was not a
     * fill came before the grab. */
    int unexplained;
    uint16_t unexplained_sequence;
    int drawn_before_grab;
};

/* The sequence number of the grab request that succeeded, 0 before it. */
static unsigned int grab_sequence;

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
    const xcb_get_image_cookie_t grab =
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w->id, 0, 0, (uint16_t)w->width, (uint16_t)w->height, ~0u);
    xcb_get_image_reply_t *r = xcb_get_image_reply(c, grab, &error);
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
    grab_sequence = grab.sequence;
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

/* Whether all of the window shows, as far as the windows that hold it go: it and every one of them
 * are mapped, and each of them is large enough to hold all of it (a window manager may map a
 * client inside a frame that it sizes only a moment later, and what such a frame cuts off is not
 * on the screen: a grab reads undefined pixels there). */
static int shows_whole(xcb_connection_t *c, xcb_window_t window, int width, int height)
{
    xcb_get_window_attributes_reply_t *a =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), NULL);
    int shows = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    for (xcb_window_t inner = window; shows;) {
        xcb_query_tree_reply_t *t = xcb_query_tree_reply(c, xcb_query_tree(c, inner), NULL);
        const xcb_window_t holder = t ? t->parent : XCB_WINDOW_NONE;
        free(t);
        if (holder == XCB_WINDOW_NONE)
            break;
        xcb_translate_coordinates_reply_t *at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, holder, 0, 0), NULL);
        xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, holder), NULL);
        shows = at && g && at->dst_x >= 0 && at->dst_y >= 0 && at->dst_x + width <= g->width &&
                at->dst_y + height <= g->height;
        free(at);
        free(g);
        inner = holder;
    }
    return shows;
}

/* Drawings in a window, as DAMAGE reports them, and its exposures: the X server fills a window's
 * background where it becomes visible and then tells its owner with Expose events, within the same
 * request, so a drawing followed by an Expose with the same sequence number (that of the last of
 * our requests the server had read) was a fill. Any other drawing is the program's, which came
 * before the grab when the server made it before it read the grab request. */
static void settle_drawing(struct watched *w)
{
    if (w->unexplained &&
        (!grab_sequence || (int16_t)(w->unexplained_sequence - (uint16_t)grab_sequence) < 0))
        w->drawn_before_grab = 1;
    w->unexplained = 0;
}

static void count_drawing(const xcb_damage_notify_event_t *e)
{
    struct watched *w = watched_of(e->drawable);
    if (!w)
        return;
    if (w->unexplained && w->unexplained_sequence != e->sequence)
        settle_drawing(w);
    w->unexplained = 1;
    w->unexplained_sequence = e->sequence;
}

static void count_exposure(const xcb_expose_event_t *e)
{
    struct watched *w = watched_of(e->window);
    if (w && w->unexplained && w->unexplained_sequence == e->sequence)
        w->unexplained = 0;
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
    uint8_t damage_event = 0;
    if (!init_damage(c, &damage_event)) {
        fprintf(stderr, "firstmap: the X server has no DAMAGE extension\n");
        return 2;
    }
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
         * frame that it maps, sizes or places on the screen a moment later. Until then the
         * client is looked at every millisecond. */
        if (shown_at && !grabbed && shows_whole(c, client->id, client->width, client->height))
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
                const uint32_t mask =
                    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_EXPOSURE;
                xcb_change_window_attributes(c, w->id, XCB_CW_EVENT_MASK, &mask);
                /* Every drawing reported, so that a paint over the background fill is seen. */
                xcb_damage_create(c, xcb_generate_id(c), w->id, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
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
        case XCB_EXPOSE:
            count_exposure((const xcb_expose_event_t *)ev);
            break;
        default:
            if ((ev->response_type & 0x7f) == damage_event + XCB_DAMAGE_NOTIFY)
                count_drawing((const xcb_damage_notify_event_t *)ev);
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
            if (shows_whole(c, client->id, client->width, client->height))
                grabbed = report_grab(c, client, skip, shown_at);
        } else if (memcmp(now_state, last, sizeof last) != 0) {
            report("then", client);
        }
        memcpy(last, now_state, sizeof last);
    }
    /* The drawings reported before the grab's reply were read with it, but may wait in the queue. */
    for (xcb_generic_event_t *ev; (ev = xcb_poll_for_queued_event(c)); free(ev)) {
        if ((ev->response_type & 0x7f) == XCB_EXPOSE)
            count_exposure((const xcb_expose_event_t *)ev);
        else if ((ev->response_type & 0x7f) == damage_event + XCB_DAMAGE_NOTIFY)
            count_drawing((const xcb_damage_notify_event_t *)ev);
    }
    if (client)
        settle_drawing(client);
    if (shown_at && !grabbed)
        printf("grab - - -\n");
    else if (grabbed && client->drawn_before_grab)
        printf("late\n");
    return shown_at ? 0 : 1;
}

/* Small X helpers shared by the bench's C tools. */
#define _POSIX_C_SOURCE 200809L
#include "xwin.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/damage.h>
#include <xcb/xfixes.h>

/* Wraps the clocks and a few blocking X requests, and finds a program's window by walking the
   window tree. find_window starts with no candidate, and search descends from the root, testing
   viewable windows through window_pid and window_has_name and keeping the largest match. Each
   lookup waits for its reply and frees it here. The two property atoms are cached in statics, so
   one process must stay with one X server. */
static int64_t clock_ns(clockid_t id)
{
    struct timespec ts;
    clock_gettime(id, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

int64_t realtime_ns(void) { return clock_ns(CLOCK_REALTIME); }
int64_t monotonic_ns(void) { return clock_ns(CLOCK_MONOTONIC); }

void sleep_ms(int ms)
{
    /* tv_nsec must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns. A
       signal can end the sleep early, as the remainder is not asked for. */
    const struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000};
    nanosleep(&ts, NULL);
}

xcb_atom_t intern_atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

uint32_t window_pid(xcb_connection_t *c, xcb_window_t w)
{
    static xcb_atom_t net_wm_pid = XCB_ATOM_NONE;
    /* A failed lookup leaves the cache at XCB_ATOM_NONE, so the next call tries again. */
    if (net_wm_pid == XCB_ATOM_NONE)
        net_wm_pid = intern_atom(c, "_NET_WM_PID");
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1), NULL);
    uint32_t pid = 0;
    /* A property of another type comes back with its real format but no value, so the length is
       checked before reading. */
    if (r && r->format == 32 && xcb_get_property_value_length(r) == 4)
        pid = *(uint32_t *)xcb_get_property_value(r);
    free(r);
    return pid;
}

static int property_equals(xcb_connection_t *c, xcb_window_t w, xcb_atom_t property, const char *text)
{
    /* The length counts 4-byte units, so at most 1024 bytes are compared. Any type is accepted,
       which covers both STRING and UTF8_STRING names. */
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), NULL);
    int same = 0;
    if (r && r->format == 8) {
        int len = xcb_get_property_value_length(r);
        same = len == (int)strlen(text) && memcmp(xcb_get_property_value(r), text, len) == 0;
    }
    free(r);
    return same;
}

int window_has_name(xcb_connection_t *c, xcb_window_t w, const char *name)
{
    static xcb_atom_t net_wm_name = XCB_ATOM_NONE;
    if (net_wm_name == XCB_ATOM_NONE)
        net_wm_name = intern_atom(c, "_NET_WM_NAME");
    return property_equals(c, w, net_wm_name, name) || property_equals(c, w, XCB_ATOM_WM_NAME, name);
}

static void search(xcb_connection_t *c, xcb_window_t parent, uint32_t pid, const char *name, xcb_window_t *best,
                   uint32_t *best_area)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, parent), NULL);
    /* The window may have vanished since it was listed; its subtree is then skipped. */
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    const int n = xcb_query_tree_children_length(tree);
    for (int i = 0; i < n; ++i) {
        const xcb_window_t w = children[i];
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), NULL);
        const int viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        if (!viewable)
            continue;
        /* window_pid returns 0 for a window without the property, so pid 0 must not be compared. */
        const int match = (pid != 0 && window_pid(c, w) == pid) || (name && window_has_name(c, w, name));
        if (match) {
            xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), NULL);
            /* The cast keeps the product unsigned: 65535 x 65535 fits in 32 bits but overflows
               int. */
            const uint32_t area = g ? (uint32_t)g->width * g->height : 0;
            free(g);
            /* The first match is taken even with area 0; on equal areas the earlier one stays. */
            if (*best == XCB_WINDOW_NONE || area > *best_area) {
                *best = w;
                *best_area = area;
            }
        } else {
            /* A window manager's frame: the client window lies inside it. */
            search(c, w, pid, name, best, best_area);
        }
    }
    free(tree);
}

xcb_window_t find_window(xcb_connection_t *c, xcb_window_t root, uint32_t pid, const char *name)
{
    xcb_window_t best = XCB_WINDOW_NONE;
    uint32_t best_area = 0;
    search(c, root, pid, name, &best, &best_area);
    return best;
}

int init_damage(xcb_connection_t *c, uint8_t *first_event)
{
    /* This reply belongs to xcb's cache and must not be freed. */
    const xcb_query_extension_reply_t *ext = xcb_get_extension_data(c, &xcb_damage_id);
    if (!ext || !ext->present)
        return 0;
    *first_event = ext->first_event;
    xcb_xfixes_query_version_reply_t *xf =
        xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION), NULL);
    xcb_damage_query_version_reply_t *dv =
        xcb_damage_query_version_reply(c, xcb_damage_query_version(c, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), NULL);
    const int ok = xf && dv;
    free(xf);
    free(dv);
    return ok;
}

/* Small X helpers shared by the bench's C tools: clocks, atoms, window properties and the
 * search for a program's top-level window. */
#ifndef BENCH_XWIN_H
#define BENCH_XWIN_H

#include <stdint.h>
#include <xcb/xcb.h>

/* Nanoseconds on CLOCK_REALTIME (the clock whose seconds the programs display) and on
 * CLOCK_MONOTONIC (for durations). */
int64_t realtime_ns(void);
int64_t monotonic_ns(void);
void sleep_ms(int ms);

xcb_atom_t intern_atom(xcb_connection_t *c, const char *name);

/* The window's _NET_WM_PID, or 0 when it has none. */
uint32_t window_pid(xcb_connection_t *c, xcb_window_t w);

/* Whether the window's _NET_WM_NAME or WM_NAME equals name (UTF-8). */
int window_has_name(xcb_connection_t *c, xcb_window_t w, const char *name);

/* A viewable window anywhere below root whose _NET_WM_PID is pid (when pid != 0) or whose
 * name is name (when name != NULL); the largest such window wins, so that a program's helper
 * windows never stand in for its main window. XCB_WINDOW_NONE when there is none yet. */
xcb_window_t find_window(xcb_connection_t *c, xcb_window_t root, uint32_t pid, const char *name);

/* Asks for the DAMAGE extension (and XFIXES, which it builds on); 0 when missing. Fills in
 * the first event code of DAMAGE. */
int init_damage(xcb_connection_t *c, uint8_t *first_event);

#endif

/* sleeper: a process whose sleeps are known, for check-procwatch.
 *   sleeper START
 * START is seconds since the epoch. The main thread sleeps until START + 0.05 + 0.1 k for k from
 * -5 to 39, each one sleep on the real clock: ten a second, 0.05 s away from every whole and half
 * second. At START + 2.45 it starts a second thread that sleeps ten times and ends: nine sleeps
 * of 25 ms, then one of 200 ms until START + 2.875, so that a watcher sampling every 100 ms sees
 * that thread with all its sleeps before it ends, and two watched windows of 2 s from START
 * hold 20 and 30 sleeps. Then the main thread sleeps 3 s more and ends. Threads of its own, so that no
 * interpreter's lock adds wake-ups of its own to the count. */
#define _GNU_SOURCE
#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double start;

static void sleep_until(double t)
{
    struct timespec ts;
    ts.tv_sec = (time_t)t;
    ts.tv_nsec = (long)((t - (double)ts.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &ts, NULL) == EINTR) {
    }
}

static void *second(void *unused)
{
    (void)unused;
    for (int k = 1; k <= 9; ++k)
        sleep_until(start + 2.45 + 0.025 * k);
    sleep_until(start + 2.875);
    return NULL;
}

int main(int argc, char *argv[])
{
    if (argc != 2) {
        fprintf(stderr, "usage: sleeper START\n");
        return 2;
    }
    start = atof(argv[1]);
    for (int k = -5; k < 40; ++k) {
        sleep_until(start + 0.05 + 0.1 * k);
        if (k == 24) {
            pthread_t thread;
            pthread_attr_t attr;
            pthread_attr_init(&attr);
            pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
            if (pthread_create(&thread, &attr, second, NULL) != 0)
                return 1;
        }
    }
    sleep_until(start + 0.05 + 0.1 * 40 + 3);
    return 0;
}

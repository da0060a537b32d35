/* cputime: the CPU time each process has used so far, in nanoseconds, one line per PID: the
 * kernel's exact count for the whole process, threads that have ended included. /proc/PID/stat
 * has the same time only in clock ticks (10 ms), too coarse for a clock's minute.
 *   cputime PID... */
#define _POSIX_C_SOURCE 200809L
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char *argv[])
{
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        clockid_t clock;
        struct timespec ts;
        if (clock_getcpuclockid((pid_t)atol(argv[i]), &clock) != 0 || clock_gettime(clock, &ts) != 0) {
            printf("nan\n");
            status = 1;
            continue;
        }
        printf("%lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    }
    return status;
}

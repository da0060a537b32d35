/* procwatch: CPU time and wake-ups of several processes over the same windows of wall-clock time,
 * so that figures of programs running side by side can be paired window by window.
 *   procwatch -s START -w SECONDS -n WINDOWS [-i MS] NAME=PID...
 * Waits until START (seconds since the epoch), then for each of WINDOWS windows of SECONDS
 * prints one line per process when the window ends:
 *   window=K name=NAME cpu_ms_min=.. ticks_ms_min=.. wake_s=.. invol_s=.. threads=N
 *   cpu_ms_min    CPU time per minute from the process's CPU clock: the kernel's exact
 *                 utime + stime of the whole process, threads that ended included
 *   ticks_ms_min  the same from /proc/PID/stat in clock ticks (10 ms), as a cross-check
 *   wake_s        voluntary context switches per second of all its threads: each one is a sleep
 *                 that ends in a wake-up
 *   invol_s       involuntary ones (preemptions: the machine's load more than the program's)
 * The switches are counted per thread (/proc/PID/task/TID/status), each thread sampled every MS
 * milliseconds (default 200): a thread that ends takes its counts along, so it counts up to its
 * last sample; one that begins during a window counts from 0. A process that is gone prints nan.
 */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

struct thread {
    long tid;
    long long vol, invol;           /* at the last sample */
    long long base_vol, base_invol; /* at the start of the window, or 0 if it began within */
    int seen;                       /* in the last sample */
};

struct proc {
    const char *name;
    long pid;
    struct thread *threads;
    int nthreads, cap;
    long long cpu_ns0, ticks0;
    int gone;
};

static struct proc *procs;
static int nprocs;
static long hz;

static long long cpu_ns(long pid)
{
    clockid_t clock;
    struct timespec ts;
    if (clock_getcpuclockid((pid_t)pid, &clock) != 0 || clock_gettime(clock, &ts) != 0)
        return -1;
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static long long stat_ticks(long pid)
{
    char path[64], buf[4096];
    snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = '\0';
    /* The command name may hold spaces and parentheses: the fields start after the last ')'. */
    char *p = strrchr(buf, ')');
    if (!p)
        return -1;
    unsigned long long utime = 0, stime = 0;
    /* After ')': state ppid pgrp session tty_nr tpgid flags minflt cminflt majflt cmajflt utime stime */
    if (sscanf(p + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
        return -1;
    return (long long)(utime + stime);
}

static int thread_switches(long pid, long tid, long long *vol, long long *invol)
{
    char path[96], line[256];
    snprintf(path, sizeof path, "/proc/%ld/task/%ld/status", pid, tid);
    FILE *f = fopen(path, "r");
    if (!f)
        return -1;
    int found = 0;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "voluntary_ctxt_switches: %lld", vol) == 1)
            found |= 1;
        else if (sscanf(line, "nonvoluntary_ctxt_switches: %lld", invol) == 1)
            found |= 2;
    }
    fclose(f);
    return found == 3 ? 0 : -1;
}

/* Samples every thread of P; FIRST marks the very first sample, whose threads existed before. */
static void sample(struct proc *p, int first)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/task", p->pid);
    DIR *d = opendir(path);
    for (int i = 0; i < p->nthreads; ++i)
        p->threads[i].seen = 0;
    if (!d) {
        p->gone = 1;
        return;
    }
    struct dirent *e;
    while ((e = readdir(d))) {
        if (e->d_name[0] < '0' || e->d_name[0] > '9')
            continue;
        long tid = atol(e->d_name);
        long long vol, invol;
        if (thread_switches(p->pid, tid, &vol, &invol) != 0)
            continue;
        struct thread *t = NULL;
        for (int i = 0; i < p->nthreads; ++i)
            if (p->threads[i].tid == tid)
                t = &p->threads[i];
        if (!t) {
            if (p->nthreads == p->cap) {
                int cap = p->cap ? 2 * p->cap : 16;
                struct thread *more = realloc(p->threads, (size_t)cap * sizeof *more);
                if (!more) {
                    fprintf(stderr, "procwatch: out of memory\n");
                    exit(1);
                }
                p->threads = more;
                p->cap = cap;
            }
            t = &p->threads[p->nthreads++];
            t->tid = tid;
            t->base_vol = first ? vol : 0;
            t->base_invol = first ? invol : 0;
        }
        t->vol = vol;
        t->invol = invol;
        t->seen = 1;
    }
    closedir(d);
}

/* Ends a window: the switches since its start, then the next window starts from here. */
static void window_switches(struct proc *p, long long *vol, long long *invol)
{
    *vol = *invol = 0;
    int kept = 0;
    for (int i = 0; i < p->nthreads; ++i) {
        struct thread *t = &p->threads[i];
        *vol += t->vol - t->base_vol;
        *invol += t->invol - t->base_invol;
        if (t->seen) {  /* the threads that ended are done with */
            t->base_vol = t->vol;
            t->base_invol = t->invol;
            p->threads[kept++] = *t;
        }
    }
    p->nthreads = kept;
}

static double now_mono(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void sleep_until_real(double t)
{
    struct timespec ts;
    ts.tv_sec = (time_t)t;
    ts.tv_nsec = (long)((t - (double)ts.tv_sec) * 1e9);
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &ts, NULL) == EINTR) {
    }
}

static double now_real(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static void usage(void)
{
    fprintf(stderr, "usage: procwatch -s START -w SECONDS -n WINDOWS [-i MS] NAME=PID...\n");
    exit(2);
}

int main(int argc, char *argv[])
{
    double start = 0, seconds = 60, interval = 0.2;
    int windows = 1, opt;
    while ((opt = getopt(argc, argv, "s:w:n:i:")) != -1) {
        switch (opt) {
        case 's': start = atof(optarg); break;
        case 'w': seconds = atof(optarg); break;
        case 'n': windows = atoi(optarg); break;
        case 'i': interval = atof(optarg) / 1000; break;
        default: usage();
        }
    }
    if (optind >= argc || seconds <= 0 || windows < 1 || interval <= 0)
        usage();
    procs = calloc((size_t)(argc - optind), sizeof *procs);
    if (!procs) {
        fprintf(stderr, "procwatch: out of memory\n");
        return 1;
    }
    for (int i = optind; i < argc; ++i) {
        char *eq = strchr(argv[i], '=');
        if (!eq)
            usage();
        *eq = '\0';
        procs[nprocs].name = argv[i];
        procs[nprocs].pid = atol(eq + 1);
        ++nprocs;
    }
    hz = sysconf(_SC_CLK_TCK);
    setvbuf(stdout, NULL, _IOLBF, 0);

    if (start > now_real())
        sleep_until_real(start);
    else
        start = now_real();
    double t0 = now_mono();
    for (int i = 0; i < nprocs; ++i) {
        struct proc *p = &procs[i];
        p->cpu_ns0 = cpu_ns(p->pid);
        p->ticks0 = stat_ticks(p->pid);
        sample(p, 1);
    }
    for (int w = 0; w < windows; ++w) {
        double end = start + (w + 1) * seconds;
        for (;;) {
            double next = now_real() + interval;
            if (next >= end)
                break;
            sleep_until_real(next);
            for (int i = 0; i < nprocs; ++i)
                if (!procs[i].gone)
                    sample(&procs[i], 0);
        }
        sleep_until_real(end);
        double t1 = now_mono(), span = t1 - t0;
        t0 = t1;
        for (int i = 0; i < nprocs; ++i) {
            struct proc *p = &procs[i];
            long long ns = cpu_ns(p->pid), ticks = stat_ticks(p->pid), vol, invol;
            if (!p->gone)
                sample(p, 0);
            window_switches(p, &vol, &invol);
            if (p->gone || ns < 0 || ticks < 0 || p->cpu_ns0 < 0 || p->ticks0 < 0) {
                printf("window=%d name=%s cpu_ms_min=nan ticks_ms_min=nan wake_s=nan invol_s=nan threads=0\n",
                       w, p->name);
                p->gone = 1;
                continue;
            }
            printf("window=%d name=%s cpu_ms_min=%.3f ticks_ms_min=%.1f wake_s=%.3f invol_s=%.3f threads=%d\n",
                   w, p->name, (ns - p->cpu_ns0) / 1e6 * 60 / span,
                   (double)(ticks - p->ticks0) * 1000 / hz * 60 / span, vol / span, invol / span,
                   p->nthreads);
            p->cpu_ns0 = ns;
            p->ticks0 = ticks;
        }
    }
    return 0;
}

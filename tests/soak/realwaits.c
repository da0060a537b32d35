// Preloaded into the program in front of libfaketime by the soak's fast clock. libfaketime
// makes the wall clock run K times faster, but it also cuts every wait K times shorter: poll
// and select timeouts, sleeps and relative timers. The event loop would then spin through its
// timeouts and the clock's one-second timer would fire K times a second. Here those waits go
// straight to the C library and take real time, as monotonic time does; waits for a moment of
// the wall clock (an absolute real-time deadline) still go through libfaketime, which turns
// the faked moment into the real one.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <sys/epoll.h>
#include <sys/select.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

// The C library's own definition of a function, past every preloaded one.
static void* libc_symbol(const char* name)
{
    static void* libc;
    if (!libc)
        libc = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return libc ? dlsym(libc, name) : NULL;
}

#define REAL(name) ((__typeof__(&name))libc_symbol(#name))

int poll(struct pollfd* fds, nfds_t nfds, int timeout)
{
    return REAL(poll)(fds, nfds, timeout);
}

int ppoll(struct pollfd* fds, nfds_t nfds, const struct timespec* timeout, const sigset_t* sigmask)
{
    return REAL(ppoll)(fds, nfds, timeout, sigmask);
}

int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, struct timeval* timeout)
{
    return REAL(select)(nfds, readfds, writefds, exceptfds, timeout);
}

int pselect(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct timespec* timeout,
            const sigset_t* sigmask)
{
    return REAL(pselect)(nfds, readfds, writefds, exceptfds, timeout, sigmask);
}

int epoll_wait(int epfd, struct epoll_event* events, int maxevents, int timeout)
{
    return REAL(epoll_wait)(epfd, events, maxevents, timeout);
}

int epoll_pwait(int epfd, struct epoll_event* events, int maxevents, int timeout, const sigset_t* sigmask)
{
    return REAL(epoll_pwait)(epfd, events, maxevents, timeout, sigmask);
}

int nanosleep(const struct timespec* duration, struct timespec* rest)
{
    return REAL(nanosleep)(duration, rest);
}

int usleep(useconds_t usec)
{
    return REAL(usleep)(usec);
}

unsigned int sleep(unsigned int seconds)
{
    return REAL(sleep)(seconds);
}

int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request, struct timespec* rest)
{
    if (clock == CLOCK_REALTIME && (flags & TIMER_ABSTIME)) {
        __typeof__(&clock_nanosleep) faked = (__typeof__(&clock_nanosleep))dlsym(RTLD_NEXT, "clock_nanosleep");
        return faked(clock, flags, request, rest);
    }
    return REAL(clock_nanosleep)(clock, flags, request, rest);
}

int timerfd_settime(int fd, int flags, const struct itimerspec* value, struct itimerspec* old)
{
    if (flags & TFD_TIMER_ABSTIME) {
        __typeof__(&timerfd_settime) faked = (__typeof__(&timerfd_settime))dlsym(RTLD_NEXT, "timerfd_settime");
        return faked(fd, flags, value, old);
    }
    return REAL(timerfd_settime)(fd, flags, value, old);
}

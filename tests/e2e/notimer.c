// Preloaded into the program by an end-to-end test: the system refuses every timer,
// as it does when the process has run out of file descriptors.
#include <errno.h>
#include <sys/timerfd.h>

int timerfd_create(int clockid, int flags)
{
    (void)clockid;
    (void)flags;
    errno = EMFILE;
    return -1;
}

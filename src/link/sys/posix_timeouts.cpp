// The time-outs on Linux: kept with the port, measured on a monotonic
// clock, waited for in poll().

#include "link/sys/posix.h"
#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <cerrno>
#include <climits>
#include <ctime>

// Reads the monotonic clock in nanoseconds, turns a remaining wait into a poll() time-out, stores
// a port's time-out record in its slot and sleeps; writers take their deadlines from that record
// against now_ns.
int64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

int poll_ms(int64_t wait_ns)
{
    if (wait_ns < 0)
        return -1;
    // Rounds up, so 1 ns left gives a 1 ms poll rather than 0 ms, which would return at once.
    int64_t ms = (wait_ns + 999999) / 1000000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

int sys_set_timeouts(sys_handle h, const sys_timeouts *timeouts)
{
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    if (timeouts == nullptr)
        return port_fail(EINVAL);
    s->timeouts = *timeouts;
    return 0;
}

void sys_sleep(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000};
    // Resumes with the unslept rest after a signal.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

// Writes on Linux: what the queue takes at once, then waits in poll() for
// room until the port's write time-out.

#include "link/sys/posix.h"
#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

// Calls write() on the port's descriptor until every byte is taken, waiting in poll() for room
// whenever the queue is full; the deadline is fixed once from count and the port's write
// time-outs, so it bounds the whole call rather than each wait, and *written holds the count
// handed over even on failure.
int sys_write(sys_handle h, const void *bytes, int count, int *written)
{
    if (written != nullptr)
        *written = 0;
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    if (bytes == nullptr || count < 0 || written == nullptr)
        return port_fail(EINVAL);

    const sys_timeouts &to = s->timeouts;
    const bool limited = to.WriteTotalTimeoutMultiplier != 0 || to.WriteTotalTimeoutConstant != 0;
    // Example: count 10, multiplier 2, constant 50 gives a deadline 70 ms after the start.
    const int64_t deadline =
        now_ns() +
        (static_cast<int64_t>(count) * to.WriteTotalTimeoutMultiplier + to.WriteTotalTimeoutConstant) * 1000000;
    const unsigned char *in = static_cast<const unsigned char *>(bytes);
    while (*written < count) {
        ssize_t r = write(s->fd, in + *written, static_cast<size_t>(count - *written));
        if (r > 0) {
            *written += static_cast<int>(r);
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR)
            return port_fail(errno);
        if (r < 0 && errno == EINTR)
            continue;
        // The queue is full: wait for room until the time is up.
        int64_t wait = limited ? deadline - now_ns() : -1;
        // An unlimited write passes -1, which poll_ms hands on so poll waits for room without end.
        if (limited && wait <= 0)
            return port_fail(ETIMEDOUT);
        pollfd p{s->fd, POLLOUT, 0};
        int n = poll(&p, 1, poll_ms(wait));
        if (n < 0 && errno != EINTR)
            return port_fail(errno);
        if (n > 0 && (p.revents & POLLNVAL) != 0)
            return port_fail(EBADF);
        // A hang-up or error with no room ends the write; with POLLOUT set the loop retries
        // write().
        if (n > 0 && (p.revents & POLLOUT) == 0 && (p.revents & (POLLHUP | POLLERR)) != 0)
            return port_fail(EIO);
    }
    return 0;
}

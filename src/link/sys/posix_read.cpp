// Reads on Linux: the descriptor is non-blocking, every wait is a poll()
// under the port's read time-outs that an interrupt ends.

#include "ground/interrupt.h"
#include "link/sys/posix.h"
#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <poll.h>
#include <unistd.h>

namespace {

// Drops the zero bytes of p[0..n) in place; the count kept.
int strip_nulls(unsigned char *p, int n)
{
    // kept never passes i, so every byte is read before its position can be overwritten.
    int kept = 0;
    for (int i = 0; i < n; i++)
        if (p[i] != 0)
            p[kept++] = p[i];
    return kept;
}

} // namespace

int sys_read(sys_handle h, void *buf, int size, int *received)
{
    if (received != nullptr)
        *received = 0;
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    if (buf == nullptr || size < 0 || received == nullptr)
        return port_fail(EINVAL);

    // An all-ones interval with no total time-out means returning at once with whatever has
    // already arrived.
    constexpr uint32_t none = 0xFFFFFFFF;
    const sys_timeouts &to = s->timeouts;
    const int64_t start = now_ns();
    // The total deadline is size times the multiplier plus the constant, in milliseconds; 100
    // bytes at 2 ms plus 50 ms gives 250 ms from start.
    bool limited = to.ReadTotalTimeoutMultiplier != 0 || to.ReadTotalTimeoutConstant != 0;
    int64_t deadline =
        start + (static_cast<int64_t>(size) * to.ReadTotalTimeoutMultiplier + to.ReadTotalTimeoutConstant) * 1000000;
    if (!limited && to.ReadIntervalTimeout == none) {
        // Only what is there already.
        limited = true;
        deadline = start;
    }
    // The interval limit counts from the last byte kept and applies only once at least one byte
    // has arrived.
    const bool interval = to.ReadIntervalTimeout != 0 && to.ReadIntervalTimeout != none;

    unsigned char *out = static_cast<unsigned char *>(buf);
    int got = 0;
    int64_t last_byte = start;
    while (got < size) {
        const int64_t now = now_ns();
        // -1 means an unlimited poll; a deadline already passed becomes 0, so the poll only checks
        // for data.
        int64_t wait = limited ? std::max<int64_t>(deadline - now, 0) : -1;
        if (interval && got > 0) {
            int64_t gap = std::max<int64_t>(last_byte + static_cast<int64_t>(to.ReadIntervalTimeout) * 1000000 - now, 0);
            wait = wait < 0 ? gap : std::min(wait, gap);
        }
        pollfd p{s->fd, POLLIN, 0};
        int n = interrupt_poll(&p, 1, poll_ms(wait));
        if (n < 0) {
            if (errno != EINTR)
                return port_fail(errno);
            // An interrupt ends the read with what came so far and sys_interrupted; any other
            // signal only restarts the wait.
            if (wait_interrupted()) {
                *received = got;
                return sys_interrupted;
            }
            if (wait == 0)
                break; // interrupted, and the time is up
            continue;
        }
        if (n == 0) {
            if (wait == 0)
                break; // the time is up, and nothing more came
            continue;
        }
        if ((p.revents & POLLNVAL) != 0)
            return port_fail(EBADF);
        if ((p.revents & POLLIN) != 0) {
            // Only the room left is asked for, so the total never exceeds size.
            ssize_t r = read(s->fd, out + got, static_cast<size_t>(size - got));
            if (r > 0) {
                int kept = static_cast<int>(r);
                if (s->strip_nulls)
                    kept = strip_nulls(out + got, kept);
                got += kept;
                // A chunk made only of stripped zeros does not restart the interval timer.
                if (kept > 0)
                    last_byte = now_ns();
                continue;
            }
            if (r == 0)
                return port_fail(EIO); // readable yet empty: the line hung up
            if (errno != EINTR && errno != EAGAIN)
                return port_fail(errno);
            if (wait == 0)
                break;
            continue;
        }
        // Checked after POLLIN, so pending data is read before a hang-up or error ends the read
        // with EIO.
        if ((p.revents & (POLLHUP | POLLERR)) != 0)
            return port_fail(EIO);
    }
    *received = got;
    return 0;
}

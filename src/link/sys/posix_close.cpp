// Closing a port on Linux: the line's settings put back, its exclusive use
// and its lock file given up; at exit for every port still open.

#include "link/sys/posix.h"
#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <unistd.h>

void close_all_ports()
{
    for (port_slot &s : port_slots)
        if (s.used)
            sys_close(s.fd);
}

void sys_drop_locks()
{
    for (port_slot &s : port_slots)
        if (s.used) {
            lock_give_back(s.lock);
            s.lock[0] = 0;
        }
}

int sys_close(sys_handle h)
{
    port_slot *s = port_slot_of(h);
    if (s == nullptr)
        return port_fail(EBADF);
    s->used = false;
    // The line as it was found; the settings of a line that hung up may not go back.
    if (s->restore)
        ioctl(s->fd, TCSETS2, &s->found);
    ioctl(s->fd, TIOCNXCL); // so that others may open it again
    const int closed = close(s->fd);
    const int code = errno;
    lock_give_back(s->lock);
    s->lock[0] = 0;
    if (closed != 0)
        return port_fail(code);
    return 0;
}

// Standard streams on POSIX: a descriptor 0, 1 or 2 that the process was
// started without is taken by the null device.

#include "ground/console.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool console_fill_std_streams()
{
    // Otherwise the next open takes the number: the port opened as
    // descriptor 1 would get the console text, and a trace file the prompts.
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd) {
            if (got >= 0)
                close(got);
            return false;
        }
    }
    return true;
}

// Files this run writes, on POSIX: the trace.

#include "ground/lines.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::FILE *give_up(int fd)
{
    int e = errno;
    close(fd);
    errno = e;
    return nullptr;
}

} // namespace

std::FILE *open_output_file(const char *name, bool *busy)
{
    *busy = false;
    // Not truncated yet: the file may be another run's.
    int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0)
        return give_up(fd);
    // Devices and FIFOs are shared by nature; a file on disk is held by the
    // run that writes it until that run ends.
    if (S_ISREG(info.st_mode)) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            *busy = errno == EWOULDBLOCK;
            return give_up(fd);
        }
        if (ftruncate(fd, 0) != 0)
            return give_up(fd);
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return give_up(fd);
    std::FILE *file = fdopen(fd, "w");
    if (file == nullptr)
        return give_up(fd);
    return file;
}

// Files this run writes, on POSIX.

#include "ground/output_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int give_up(int fd, int result)
{
    int e = errno;
    close(fd);
    errno = e;
    return result;
}

bool writable_kind(mode_t mode)
{
    return S_ISREG(mode) || S_ISFIFO(mode);
}

} // namespace

int open_output_file(const char *name, std::FILE **file)
{
    *file = nullptr;
    // A device is not even opened: an open alone may raise a port's modem lines.
    struct stat info;
    if (lstat(name, &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return output_symlink;
        if (!writable_kind(info.st_mode))
            return output_not_file;
    }
    // Not truncated yet: the file may be another run's. No link followed,
    // nothing here taken for a controlling terminal.
    int fd = open(name, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0666);
    if (fd < 0) {
        // Put in place since the look above.
        if (errno == ELOOP && lstat(name, &info) == 0 && S_ISLNK(info.st_mode))
            return output_symlink;
        return output_failed;
    }
    if (fstat(fd, &info) != 0)
        return give_up(fd, output_failed);
    if (!writable_kind(info.st_mode))
        return give_up(fd, output_not_file);
    // A FIFO is shared by nature; a file on disk is held by the run that
    // writes it until that run ends.
    if (S_ISREG(info.st_mode)) {
        if (flock(fd, LOCK_EX | LOCK_NB) != 0)
            return give_up(fd, errno == EWOULDBLOCK ? output_busy : output_failed);
        if (ftruncate(fd, 0) != 0)
            return give_up(fd, output_failed);
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return give_up(fd, output_failed);
    *file = fdopen(fd, "w");
    if (*file == nullptr)
        return give_up(fd, output_failed);
    return output_opened;
}

// The map's file on POSIX.
//
// One small function, to be replaced by the shared safe open of output
// files once there is one.

#include "map/map.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::FILE *refuse(int fd, int error, char *why, int why_size, const char *text)
{
    if (fd >= 0)
        close(fd);
    std::snprintf(why, static_cast<size_t>(why_size), "%s", text);
    errno = error;
    return nullptr;
}

} // namespace

std::FILE *map_open(const char *name, char *why, int why_size)
{
    // A look first, so that a device is never opened at all (opening a
    // serial line may already move its modem lines).
    struct stat info;
    if (lstat(name, &info) == 0) {
        if (S_ISLNK(info.st_mode))
            return refuse(-1, ELOOP, why, why_size, "it is a symbolic link, which is not followed");
        if (S_ISDIR(info.st_mode))
            return refuse(-1, EISDIR, why, why_size, "it is a folder");
        if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
            return refuse(-1, EINVAL, why, why_size, "it is a device, not a file");
    }
    int fd = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        int error = errno;
        if (error == ELOOP)
            return refuse(-1, error, why, why_size, "it is a symbolic link, which is not followed");
        if (error == ENOENT)
            return refuse(-1, error, why, why_size, "its folder does not exist");
        if (error == ENXIO)
            return refuse(-1, error, why, why_size, "it is a FIFO that nothing reads");
        return refuse(-1, error, why, why_size, std::strerror(error));
    }
    // What was opened, in case it changed since the look.
    if (fstat(fd, &info) != 0)
        return refuse(fd, errno, why, why_size, std::strerror(errno));
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
        return refuse(fd, EINVAL, why, why_size, "it is a device, not a file");
    if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0)
        return refuse(fd, errno, why, why_size, std::strerror(errno));
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return refuse(fd, errno, why, why_size, std::strerror(errno));
    std::FILE *file = fdopen(fd, "wb");
    if (file == nullptr)
        return refuse(fd, errno, why, why_size, std::strerror(errno));
    return file;
}

// The map's file: opened under the rules of every file this run writes for
// the operator (ground/output_file), with the reason in words for the map's
// message.

#include "map/map.h"

#include "ground/output_file.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::FILE *refuse(int error, char *why, int why_size, const char *text)
{
    std::snprintf(why, static_cast<size_t>(why_size), "%s", text);
    errno = error;
    return nullptr;
}

} // namespace

std::FILE *map_open(const char *name, char *why, int why_size)
{
    std::FILE *file = nullptr;
    switch (open_output_file(name, &file)) {
    case output_opened:
#ifdef _WIN32
        // The same bytes as on any other system: no CR before each LF.
        _setmode(_fileno(file), _O_BINARY);
#endif
        return file;
    case output_symlink:
        return refuse(ELOOP, why, why_size, "it is a symbolic link, which is not followed");
    case output_busy:
        return refuse(EBUSY, why, why_size, "another run is writing it");
    case output_not_file: {
        struct stat info;
        if (stat(name, &info) == 0 && S_ISDIR(info.st_mode))
            return refuse(EISDIR, why, why_size, "it is a folder");
        return refuse(EINVAL, why, why_size, "it is a device, not a file");
    }
    default:
        break;
    }
    const int error = errno;
    if (error == ENOENT)
        return refuse(error, why, why_size, "its folder does not exist");
    if (error == ENXIO)
        return refuse(error, why, why_size, "it is a FIFO that nothing reads");
    return refuse(error, why, why_size, std::strerror(error));
}

// The map's file on Windows.
//
// One small function, to be replaced by the shared safe open of output
// files once there is one.

#include "map/map.h"

#include <cerrno>
#include <cstring>
#include <windows.h>

// A look at the attributes first: a name carrying a reparse point (as a symbolic link does) or
// naming a folder is refused before anything is opened. A name that does not exist yet fails this
// look and goes on to be created.
std::FILE *map_open(const char *name, char *why, int why_size)
{
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            std::snprintf(why, static_cast<size_t>(why_size), "it is a symbolic link, which is not followed");
            errno = EINVAL;
            return nullptr;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            std::snprintf(why, static_cast<size_t>(why_size), "it is a folder");
            errno = EISDIR;
            return nullptr;
        }
    }
    // OPEN_ALWAYS creates the file when it is absent and leaves an existing one as it is.
    // FILE_FLAG_OPEN_REPARSE_POINT opens a reparse point itself rather than what it leads to, and
    // FILE_SHARE_READ still lets readers open the file.
    HANDLE h = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        std::snprintf(why, static_cast<size_t>(why_size), "%s",
                      error == ERROR_PATH_NOT_FOUND ? "its folder does not exist" : "it cannot be opened");
        // Every failure to open reports EACCES here; only the words tell a missing folder from any
        // other cause.
        errno = EACCES;
        return nullptr;
    }
    // GetFileType tells a disk file from a device or pipe. The handle serves only this test and is
    // closed before fopen opens the name again.
    bool is_disk = GetFileType(h) == FILE_TYPE_DISK;
    CloseHandle(h);
    if (!is_disk) {
        std::snprintf(why, static_cast<size_t>(why_size), "it is a device, not a file");
        errno = EINVAL;
        return nullptr;
    }
    // "wb" empties an existing file and writes bytes with no CR/LF translation.
    std::FILE *file = std::fopen(name, "wb");
    if (file == nullptr)
        std::snprintf(why, static_cast<size_t>(why_size), "%s", std::strerror(errno));
    return file;
}

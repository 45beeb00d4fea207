// Files this run writes, on Windows.

#include "ground/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {

struct error_pair {
    DWORD system;
    int code;
};

// The system's errors that an open for writing meets, as errno values for
// the message.
constexpr error_pair errors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT}, {ERROR_PATH_NOT_FOUND, ENOENT}, {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},    {ERROR_ACCESS_DENIED, EACCES},  {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},      {ERROR_HANDLE_DISK_FULL, ENOSPC}, {ERROR_INVALID_NAME, EINVAL},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG}, {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM}, {ERROR_PIPE_BUSY, EBUSY}, {ERROR_NO_DATA, EPIPE},
};

int failed(DWORD system)
{
    errno = EIO;
    for (const error_pair &e : errors)
        if (e.system == system)
            errno = e.code;
    return output_failed;
}

int give_up(HANDLE handle, int result)
{
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return result == output_failed ? failed(error) : result;
}

} // namespace

int open_output_file(const char *name, std::FILE **file)
{
    *file = nullptr;
    // A device name (COM1, NUL, CON, with a folder or an extension on older
    // systems too) comes back from the full path as \\.\NAME; a named pipe,
    // the FIFO of this system, as \\.\pipe\NAME. No device is opened.
    char full[MAX_PATH + 8];
    const DWORD length = GetFullPathNameA(name, sizeof full, full, nullptr);
    if (length == 0 || length >= sizeof full)
        return failed(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
    const bool device_space = std::strncmp(full, "\\\\.\\", 4) == 0 || std::strncmp(full, "\\\\?\\", 4) == 0;
    if (device_space && _strnicmp(full + 4, "pipe\\", 5) != 0)
        return output_not_file;
    const DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return output_symlink;
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return output_not_file;
    // Others may read the file while it is written, but not write it; a file
    // another run writes fails to open, before it would be made afresh. The
    // link itself is opened, not followed, should one be put in place now.
    HANDLE handle = CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_SHARING_VIOLATION ? output_busy : failed(error);
    }
    const DWORD type = GetFileType(handle);
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_PIPE)
        return give_up(handle, output_not_file);
    if (type == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(handle, &info))
            return give_up(handle, output_failed);
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            return give_up(handle, output_symlink);
        if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return give_up(handle, output_not_file);
        // Made afresh: the open left the position at its start.
        if (!SetEndOfFile(handle))
            return give_up(handle, output_failed);
    }
    // Text mode, as the trace has always been written here.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_TEXT);
    if (fd < 0)
        return give_up(handle, output_failed);
    *file = _fdopen(fd, "w");
    if (*file == nullptr) {
        const int code = errno;
        _close(fd);
        errno = code;
        return output_failed;
    }
    return output_opened;
}

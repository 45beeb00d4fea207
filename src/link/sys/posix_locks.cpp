// UUCP lock files: LCK..NAME in /var/lock, holding the PID of the program
// that has the device, as other serial programs on this system expect.

#include "link/sys/posix.h"
#include "link/sys/sys.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// The lock file of a device: /var/lock/LCK.. and the device's real path
// under /dev with '/' as '_' (/dev/pts/3 gives LCK..pts_3), or its file name
// when it lies elsewhere. False when the path does not resolve or fit.
bool lock_path_of(const char *device, char *lock, size_t size)
{
    char real[PATH_MAX];
    if (realpath(device, real) == nullptr)
        return false;
    const char *rest = std::strncmp(real, "/dev/", 5) == 0 ? real + 5 : std::strrchr(real, '/') + 1;
    int n = std::snprintf(lock, size, "%s/LCK..%s", lock_dir, rest);
    if (n < 0 || static_cast<size_t>(n) >= size)
        return false;
    for (char *p = lock + sizeof lock_dir + 5; *p != 0; p++)
        if (*p == '/')
            *p = '_';
    return true;
}

// What lies at a lock file's name, and the PID in it: ten digits and a line
// feed, or (from old programs) four binary bytes; 0 when it names none.
// Never waits: the lock folder is everyone's to write, and a FIFO of that
// name would hold an open for reading until someone wrote to it.
lock_kind lock_look(const char *lock, int *pid)
{
    *pid = 0;
    int fd = open(lock, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A symbolic link, a socket; a file that does not open names no one.
        if (errno == ELOOP || errno == ENXIO)
            return lock_kind_other;
        return errno == ENOENT ? lock_kind_none : lock_kind_file;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return lock_kind_file;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return lock_kind_other;
    }
    char text[32];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n == 4 && std::memchr(text, '\n', 4) == nullptr && (text[0] < ' ' || text[3] < ' ')) {
        int32_t binary;
        std::memcpy(&binary, text, 4);
        *pid = binary > 0 ? binary : 0;
        return lock_kind_file;
    }
    if (n <= 0)
        return lock_kind_file;
    text[n] = 0;
    long number = std::strtol(text, nullptr, 10);
    *pid = number > 0 && number <= INT_MAX ? static_cast<int>(number) : 0;
    return lock_kind_file;
}

int lock_owner(const char *lock)
{
    int pid = 0;
    lock_look(lock, &pid);
    return pid;
}

bool process_lives(int pid)
{
    return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM);
}

// A live lock: another process, or this one holding the device on a handle
// of its own (held_here; its exclusive lock then refuses the second open).
// *other is set when something that is no lock file lies at its name.
int lock_holder(const char *lock, bool held_here, bool *other)
{
    int pid = 0;
    *other = lock_look(lock, &pid) == lock_kind_other;
    if (pid == getpid())
        return held_here ? pid : 0;
    return process_lives(pid) ? pid : 0;
}

// Whether a lock file that could not be made is worth a word: a /var/lock
// that is not there, or not this user's to write, is a set-up without locks.
bool lock_dir_unusable(int code)
{
    return code == EACCES || code == EPERM || code == ENOENT || code == ENOTDIR;
}

// Takes the lock file of the device at path, its name left in lock ("" when
// none was taken: /var/lock is not writable, or this process holds it
// already, held_here: one of its open ports has that lock file). False when
// another process holds it: lock then names its lock file and holder its PID.
// *make_error is the reason a lock file could not be made where one should
// have been (full or read-only /var/lock, a failed write or link), 0
// otherwise; lock_not_regular when something that is no
// regular file (a FIFO, a folder, a link) lies at the lock file's name. It
// is left where it is: it may be another program's.
bool lock_take(const char *path, bool held_here, char *lock, size_t size, int *holder_pid, int *make_error)
{
    lock[0] = 0;
    *make_error = 0;
    char name[lock_path_size];
    if (!lock_path_of(path, name, sizeof name))
        return true;
    const int me = getpid();
    bool other = false;
    int holder = lock_holder(name, held_here, &other);
    if (other) {
        *make_error = lock_not_regular;
        return true;
    }
    if (holder == me)
        return true;
    if (holder == 0) {
        // Written whole under a name of our own, then linked into place: no
        // one ever reads a lock file half written.
        char temp[lock_path_size];
        std::snprintf(temp, sizeof temp, "%s/LTMP.%d", lock_dir, me);
        int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            if (!lock_dir_unusable(errno))
                *make_error = errno;
            return true; // not ours to lock
        }
        char text[16];
        int n = std::snprintf(text, sizeof text, "%10d\n", me);
        ssize_t put = write(fd, text, static_cast<size_t>(n));
        if (put != n)
            *make_error = put < 0 ? errno : ENOSPC;
        // A lock file whose close failed may not hold its PID.
        if (close(fd) != 0 && *make_error == 0)
            *make_error = errno;
        bool written = *make_error == 0;
        for (int tries = 0; written && tries < 3; tries++) {
            if (link(temp, name) == 0) {
                unlink(temp);
                std::snprintf(lock, size, "%s", name);
                return true;
            }
            if (errno != EEXIST) {
                *make_error = errno;
                break;
            }
            holder = lock_holder(name, held_here, &other);
            if (other) {
                *make_error = lock_not_regular;
                break;
            }
            if (holder != 0)
                break;
            unlink(name); // stale: its process is gone
        }
        unlink(temp);
        if (holder == 0 || holder == me)
            return true;
    }
    std::snprintf(lock, size, "%s", name);
    *holder_pid = holder;
    return false;
}

// Removes a lock file this process took, unless another took it over.
void lock_give_back(const char *lock)
{
    if (lock[0] != 0 && lock_owner(lock) == getpid())
        unlink(lock);
}

// The command name of a process, "" when it cannot be read.
void process_name(int pid, char *name, size_t size)
{
    name[0] = 0;
    char file[64];
    std::snprintf(file, sizeof file, "/proc/%d/comm", pid);
    int fd = open(file, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    ssize_t n = read(fd, name, size - 1);
    close(fd);
    if (n <= 0)
        n = 0;
    name[n] = 0;
    if (char *end = std::strchr(name, '\n'))
        *end = 0;
}

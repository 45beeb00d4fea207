// The port listing: COM1 to COM20 and the USB serial devices, each looked
// at without being taken.

#include "link/sys/posix.h"
#include "link/sys/sys.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Looks at a device without taking it: the lock file, then a short open
// with a try of its exclusive lock.
void port_probe(sys_port_entry *e)
{
    // The state starts free; each check below may replace it, and the function returns at the
    // first conclusive finding.
    e->state = sys_port_free;
    struct stat st;
    if (stat(e->path, &st) != 0) {
        e->error = errno;
        // A path that does not exist is missing; any other stat error is a failure, with its errno
        // kept in the entry.
        e->state = errno == ENOENT || errno == ENOTDIR ? sys_port_missing : sys_port_failed;
        return;
    }
    char lock[lock_path_size];
    if (S_ISCHR(st.st_mode) && lock_path_of(e->path, lock, sizeof lock)) {
        int pid = lock_owner(lock);
        // A lock held by this process, or one whose process is gone, does not make the port busy;
        // the probe goes on to open it.
        if (pid != getpid() && process_lives(pid)) {
            e->state = sys_port_busy;
            e->pid = pid;
            return;
        }
    }
    // Major 4 with minor 64 and up is a ttyS device; only for those is ENXIO or ENODEV at the open
    // taken as a missing UART rather than a missing device.
    const bool tty_s = S_ISCHR(st.st_mode) && major(st.st_rdev) == 4 && minor(st.st_rdev) >= 64;
    int fd = open(e->path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        e->error = errno;
        switch (errno) {
        case EACCES:
        case EPERM: e->state = sys_port_no_access; break;
        case EBUSY: e->state = sys_port_busy; break;
        case ENXIO:
        case ENODEV: e->state = tty_s ? sys_port_no_uart : sys_port_missing; break;
        default: e->state = sys_port_failed; break;
        }
        return;
    }
    termios2 t;
    serial_struct serial{};
    // The checks run in order: not a tty, then no UART, then an exclusive lock held elsewhere; the
    // first that applies sets the state.
    if (ioctl(fd, TCGETS2, &t) != 0)
        e->state = sys_port_not_tty;
    else if (ioctl(fd, TIOCGSERIAL, &serial) == 0 &&
             sys_uart_missing(major(st.st_rdev), minor(st.st_rdev), serial.type))
        e->state = sys_port_no_uart;
    else if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        e->state = sys_port_busy;
    // Closing releases any flock the probe took, so the device is left as it was found.
    close(fd);
}

// Fills an entry for path and looks at its device.
void port_entry(sys_port_entry *e, const char *name, const char *path, bool from_variable)
{
    *e = sys_port_entry{};
    std::snprintf(e->name, sizeof e->name, "%s", name);
    std::snprintf(e->path, sizeof e->path, "%s", path);
    e->from_variable = from_variable;
    struct stat st;
    char real[PATH_MAX];
    // target is filled only for a symbolic link whose resolved path fits; otherwise it stays empty
    // from the reset.
    if (lstat(path, &st) == 0 && S_ISLNK(st.st_mode) && realpath(path, real) != nullptr &&
        std::strlen(real) < sizeof e->target)
        std::memcpy(e->target, real, std::strlen(real) + 1);
    port_probe(e);
}

// Adds the entries of dir whose names begin with one of prefixes ("" for
// any), in the order of their names' numbers.
int port_dir_entries(const char *dir, const char *const *prefixes, int n_prefixes, sys_port_entry *entries, int max)
{
    dirent **names = nullptr;
    // versionsort orders embedded numbers by value, so ttyUSB2 comes before ttyUSB10; when scandir
    // fails it returns -1, the loop does not run, and the count is 0.
    int n = scandir(dir, &names, nullptr, versionsort);
    int count = 0;
    for (int i = 0; i < n; i++) {
        const char *file = names[i]->d_name;
        bool wanted = false;
        for (int k = 0; k < n_prefixes; k++)
            wanted = wanted || (file[0] != '.' && std::strncmp(file, prefixes[k], std::strlen(prefixes[k])) == 0);
        char path[sizeof sys_port_entry::path];
        int len = std::snprintf(path, sizeof path, "%s/%s", dir, file);
        // Every name is freed whether or not it was added, including those after max is reached.
        if (wanted && count < max && len > 0 && static_cast<size_t>(len) < sizeof path)
            port_entry(&entries[count++], "", path, false);
        std::free(names[i]);
    }
    std::free(names);
    return count;
}

} // namespace

int sys_list_ports(sys_port_entry *entries, int max)
{
    int count = 0;
    // COM1 to COM20 each take an entry, up to max, before any directory entries.
    for (int n = 1; n <= 20 && count < max; n++) {
        char name[8], variable[32], path[sizeof sys_port_entry::path];
        std::snprintf(name, sizeof name, "COM%d", n);
        std::snprintf(variable, sizeof variable, "DIRIDUZEDE_%s", name);
        const char *given = std::getenv(variable);
        sys_port_entry *e = &entries[count++];
        if (sys_port_path(name, path, sizeof path) == 0) {
            port_entry(e, name, path, given != nullptr && *given != 0);
            continue;
        }
        // Too long to list: shown cut, as a failure.
        port_entry(e, name, "", true);
        // At most size - 1 bytes are copied, and the reset left the last byte zero, so the cut
        // path stays terminated.
        std::memcpy(e->path, given, sizeof e->path - 1);
        e->state = sys_port_failed;
        e->error = ENAMETOOLONG;
    }
    static constexpr const char *any[] = {""};
    static constexpr const char *usb[] = {"ttyUSB", "ttyACM"};
    // Each directory gets only the room left; entries past max are dropped, and the total never
    // exceeds max.
    count += port_dir_entries("/dev/serial/by-id", any, 1, entries + count, max - count);
    count += port_dir_entries("/dev", usb, 2, entries + count, max - count);
    return count;
}


// Opening a port on Linux: its lock file, the checks that it is a serial
// device with a UART, exclusive use, and the words for a refused open.

#include "link/sys/posix.h"
#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <asm/termbits.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <unistd.h>

namespace {

// Why the last sys_open failed, beyond its error code.
enum open_failure { open_failed_system, open_failed_no_uart, open_failed_locked };
struct {
    int kind;
    int pid;                   // the lock's holder
    char lock[lock_path_size]; // its lock file, or the one that could not be made
    int lock_error;            // why the lock file could not be made (errno or lock_not_regular), 0: it could
} last_open;

} // namespace

int sys_port_path(const char *name, char *path, int size)
{
    if (name == nullptr || path == nullptr || size <= 0)
        return port_fail(EINVAL);
    // "COM" and a port number from 1 on.
    if (std::strncmp(name, "COM", 3) != 0 || name[3] < '1' || name[3] > '9')
        return port_fail(ENOENT);
    long number = 0;
    for (const char *p = name + 3; *p != 0; p++) {
        if (*p < '0' || *p > '9' || number > 100000)
            return port_fail(ENOENT);
        number = number * 10 + (*p - '0');
    }
    char variable[32];
    std::snprintf(variable, sizeof variable, "DIRIDUZEDE_%s", name);
    const char *given = std::getenv(variable);
    int n = given != nullptr && *given != 0 ? std::snprintf(path, static_cast<size_t>(size), "%s", given)
                                            : std::snprintf(path, static_cast<size_t>(size), "/dev/ttyS%ld",
                                                            number - 1);
    if (n < 0 || n >= size)
        return port_fail(ENAMETOOLONG);
    return 0;
}

namespace {

// The lock file goes and the descriptor closes: a refused open leaves
// nothing behind.
sys_handle refuse_open(int fd, const char *lock, int code)
{
    if (fd >= 0)
        close(fd);
    lock_give_back(lock);
    port_fail(code);
    return sys_invalid_handle;
}

// True when one of this process's open ports holds the lock file of the
// device at path.
bool port_holds_lock(const char *path)
{
    char lock[lock_path_size];
    if (!lock_path_of(path, lock, sizeof lock))
        return false;
    for (const port_slot &s : port_slots)
        if (s.used && std::strcmp(s.lock, lock) == 0)
            return true;
    return false;
}

} // namespace

sys_handle sys_open(const char *path)
{
    last_open = {};
    port_slot *slot = nullptr;
    for (port_slot &s : port_slots)
        if (!s.used) {
            slot = &s;
            break;
        }
    if (slot == nullptr) {
        port_fail(EMFILE);
        return sys_invalid_handle;
    }
    // The lock file first, as other serial programs do: opening a tty raises
    // its modem lines, which are not ours to touch while another holds it.
    char lock[lock_path_size] = "";
    struct stat st;
    if (stat(path, &st) == 0 && S_ISCHR(st.st_mode)) {
        int holder = 0;
        if (!lock_take(path, port_holds_lock(path), lock, sizeof lock, &holder, &last_open.lock_error)) {
            last_open.kind = open_failed_locked;
            last_open.pid = holder;
            std::snprintf(last_open.lock, sizeof last_open.lock, "%s", lock);
            port_fail(EBUSY);
            return sys_invalid_handle;
        }
        if (last_open.lock_error != 0)
            lock_path_of(path, last_open.lock, sizeof last_open.lock);
    }
    // Non-blocking: the open must not wait for carrier, and every wait is a poll.
    int fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse_open(-1, lock, errno);
    if (fstat(fd, &st) != 0)
        return refuse_open(fd, lock, errno);
    // A device that opens but has no UART would only let the reads run out.
    serial_struct serial{};
    if (S_ISCHR(st.st_mode) && ioctl(fd, TIOCGSERIAL, &serial) == 0 &&
        sys_uart_missing(major(st.st_rdev), minor(st.st_rdev), serial.type)) {
        last_open.kind = open_failed_no_uart;
        return refuse_open(fd, lock, ENODEV);
    }
    // The settings found here are put back at the close.
    termios2 found{};
    bool tty = S_ISCHR(st.st_mode) && ioctl(fd, TCGETS2, &found) == 0;
    if (!tty && S_ISCHR(st.st_mode) && errno != ENOTTY && errno != EINVAL)
        return refuse_open(fd, lock, errno);
    if (!tty) {
        // No serial device, no lock file of ours for it; the property query refuses it.
        lock_give_back(lock);
        lock[0] = 0;
        last_open.lock_error = 0;
    }
    // Exclusive use. Root passes TIOCEXCL, so a lock on the device as well.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return refuse_open(fd, lock, errno == EWOULDBLOCK ? EBUSY : errno);
    // A file that is no tty is refused by the property query.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY)
        return refuse_open(fd, lock, errno);
    *slot = port_slot{true, fd, false, sys_timeouts{}, "", tty, found};
    std::snprintf(slot->lock, sizeof slot->lock, "%s", lock);
    static bool at_exit = std::atexit(close_all_ports) == 0;
    (void)at_exit;
    return fd;
}

bool sys_open_warning(char *text, int size)
{
    if (last_open.lock_error == 0 || text == nullptr || size <= 0)
        return false;
    if (last_open.lock_error == lock_not_regular) {
        std::snprintf(text, static_cast<size_t>(size), "cannot read the lock file %s: not a regular file",
                      last_open.lock);
        return true;
    }
    char scratch[256];
    std::snprintf(text, static_cast<size_t>(size), "cannot make the lock file %s: %s", last_open.lock,
                  strerror_r(last_open.lock_error, scratch, sizeof scratch));
    return true;
}

void sys_open_error_message(const char *name, const char *path, char *text, int size)
{
    if (text == nullptr || size <= 0)
        return;
    const size_t room = static_cast<size_t>(size);
    const int code = sys_last_error();
    if (last_open.kind == open_failed_no_uart) {
        std::snprintf(text, room, "%s (%s): no UART behind this device (no serial port here)", name, path);
        return;
    }
    if (last_open.kind == open_failed_locked) {
        char program[64];
        process_name(last_open.pid, program, sizeof program);
        if (program[0] != 0)
            std::snprintf(text, room, "%s (%s): in use by PID %d (%s), lock file %s", name, path, last_open.pid,
                          program, last_open.lock);
        else
            std::snprintf(text, room, "%s (%s): in use by PID %d, lock file %s", name, path, last_open.pid,
                          last_open.lock);
        return;
    }
    char scratch[256];
    const char *reason = strerror_r(code, scratch, sizeof scratch);
    if (code == EACCES || code == EPERM) {
        // Serial devices belong to a group whose members may use them.
        char group[64] = "dialout";
        struct stat st;
        if (stat(path, &st) == 0)
            if (const struct group *g = getgrgid(st.st_gid); g != nullptr && st.st_gid != 0)
                std::snprintf(group, sizeof group, "%s", g->gr_name);
        std::snprintf(text, room, "%s (%s): %s (is your user in the %s group?)", name, path, reason, group);
        return;
    }
    std::snprintf(text, room, "%s (%s): %s", name, path, reason);
}

bool sys_uart_missing(unsigned major, unsigned minor, int type)
{
    // ttyS0 is major 4, minor 64. Other drivers (cdc-acm) leave the type
    // unset for a device that is there.
    return major == 4 && minor >= 64 && type == PORT_UNKNOWN;
}

// Fails chosen system calls of the program it is preloaded into, for the
// fault tests: LD_PRELOAD=libdz_fault_shim.so DZ_FAULTS=RULES program.
//
// RULES is a list of rules separated by ';', each CALL[@WHERE]:NTH[+]:ERRNO
//   CALL   open, read, write, poll, fstat, close, link, flock, fopen, fdopen,
//          fseek, ferror, or an ioctl by its request: TCGETS2, TCSETS2,
//          TIOCMGET, TIOCMBIS, TIOCMBIC, TIOCEXCL, TIOCNXCL, TCFLSH, TIOCGSERIAL
//   WHERE  text that the path must hold: the path given to open, fopen or
//          link (either one), or for a call on a descriptor or stream the
//          path it was opened with
//   NTH    which of the matching calls fails, from 1; "N+" fails that one
//          and every later one
//   ERRNO  the error by its name (EIO, ENOSPC, EINTR, ...)
// A failed call does not reach the system. DZ_FAULTS_LOG names a file that
// gets the line "CALL PATH ERRNO" for each call failed, so a test can tell
// that its fault was met.
//
// DZ_LOCK_DIR names a folder that stands in for /var/lock in open, link and
// unlink, so a test can put what it likes in the lock files' place without
// touching the system's. Rules still match the path as the program gave it.

#include <asm/termbits.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct rule {
    char call[16];
    char where[128];
    long nth;
    bool onwards;
    int code;
    long seen;
};
rule rules[32];
int rule_count;

// The path each descriptor was opened with.
constexpr int max_fd = 1024;
char fd_paths[max_fd][160];

struct named {
    const char *name;
    unsigned long value;
};

constexpr named errors[] = {
    {"EIO", EIO},     {"ENOSPC", ENOSPC}, {"EROFS", EROFS},   {"EINTR", EINTR},   {"EACCES", EACCES},
    {"EPERM", EPERM}, {"EBUSY", EBUSY},   {"ENOMEM", ENOMEM}, {"EBADF", EBADF},   {"ENOENT", ENOENT},
    {"EAGAIN", EAGAIN}, {"EDQUOT", EDQUOT}, {"ELOOP", ELOOP}, {"EISDIR", EISDIR}, {"ENXIO", ENXIO},
    {"EEXIST", EEXIST}, {"ENOTTY", ENOTTY}, {"EINVAL", EINVAL},
};

constexpr named requests[] = {
    {"TCGETS2", TCGETS2},   {"TCSETS2", TCSETS2},   {"TIOCMGET", TIOCMGET}, {"TIOCMBIS", TIOCMBIS},
    {"TIOCMBIC", TIOCMBIC}, {"TIOCEXCL", TIOCEXCL}, {"TIOCNXCL", TIOCNXCL}, {"TCFLSH", TCFLSH},
    {"TIOCGSERIAL", TIOCGSERIAL},
};

template <typename F> F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// One rule from text "CALL[@WHERE]:NTH[+]:ERRNO"; false when it does not read.
bool parse_rule(char *text, rule *r)
{
    *r = rule{};
    char *nth = std::strchr(text, ':');
    if (nth == nullptr)
        return false;
    *nth++ = 0;
    char *code = std::strchr(nth, ':');
    if (code == nullptr)
        return false;
    *code++ = 0;
    if (char *at = std::strchr(text, '@')) {
        *at++ = 0;
        std::snprintf(r->where, sizeof r->where, "%s", at);
    }
    std::snprintf(r->call, sizeof r->call, "%s", text);
    char *end = nullptr;
    r->nth = std::strtol(nth, &end, 10);
    r->onwards = *end == '+';
    for (const named &e : errors)
        if (std::strcmp(e.name, code) == 0)
            r->code = static_cast<int>(e.value);
    return r->nth > 0 && r->code != 0;
}

__attribute__((constructor)) void read_rules()
{
    const char *given = std::getenv("DZ_FAULTS");
    if (given == nullptr)
        return;
    static char text[4096];
    std::snprintf(text, sizeof text, "%s", given);
    char *save = nullptr;
    for (char *t = strtok_r(text, ";", &save); t != nullptr && rule_count < 32; t = strtok_r(nullptr, ";", &save)) {
        if (!parse_rule(t, &rules[rule_count])) {
            std::fprintf(stderr, "fault_shim: cannot read the rule \"%s\"\n", t);
            std::_Exit(125);
        }
        rule_count++;
    }
}

const char *path_of(int fd)
{
    return fd >= 0 && fd < max_fd ? fd_paths[fd] : "";
}

void remember(int fd, const char *path)
{
    if (fd >= 0 && fd < max_fd)
        std::snprintf(fd_paths[fd], sizeof fd_paths[fd], "%s", path != nullptr ? path : "");
}

void note(const char *call, const char *path, int code)
{
    const char *log = std::getenv("DZ_FAULTS_LOG");
    if (log == nullptr)
        return;
    static auto real_open = next<int (*)(const char *, int, ...)>("open");
    static auto real_write = next<ssize_t (*)(int, const void *, size_t)>("write");
    static auto real_close = next<int (*)(int)>("close");
    int fd = real_open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    char line[512];
    const char *name = "?";
    for (const named &e : errors)
        if (static_cast<int>(e.value) == code)
            name = e.name;
    int n = std::snprintf(line, sizeof line, "%s %s %s\n", call, path, name);
    if (real_write(fd, line, static_cast<size_t>(n)) < 0) {
        // nothing more to do: the log is only a help
    }
    real_close(fd);
}

// Whether this call is to fail: errno is set then.
bool fails(const char *call, const char *path, const char *other = nullptr)
{
    for (int i = 0; i < rule_count; i++) {
        rule &r = rules[i];
        if (std::strcmp(r.call, call) != 0)
            continue;
        if (r.where[0] != 0 && (path == nullptr || std::strstr(path, r.where) == nullptr) &&
            (other == nullptr || std::strstr(other, r.where) == nullptr))
            continue;
        r.seen++;
        if (r.seen == r.nth || (r.onwards && r.seen > r.nth)) {
            note(call, path != nullptr ? path : "", r.code);
            errno = r.code;
            return true;
        }
    }
    return false;
}

// path, or its place under DZ_LOCK_DIR when it lies in /var/lock.
const char *moved(const char *path, char *room, size_t size)
{
    static constexpr char locks[] = "/var/lock/";
    const char *dir = std::getenv("DZ_LOCK_DIR");
    if (dir == nullptr || path == nullptr || std::strncmp(path, locks, sizeof locks - 1) != 0)
        return path;
    std::snprintf(room, size, "%s/%s", dir, path + sizeof locks - 1);
    return room;
}

const char *request_name(unsigned long request)
{
    for (const named &q : requests)
        if (q.value == request)
            return q.name;
    return "ioctl";
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    static auto real = next<int (*)(const char *, int, ...)>("open");
    mode_t mode = 0;
    if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
        va_list ap;
        va_start(ap, flags);
        mode = va_arg(ap, mode_t);
        va_end(ap);
    }
    if (fails("open", path))
        return -1;
    char room[512];
    int fd = real(moved(path, room, sizeof room), flags, mode);
    remember(fd, path);
    return fd;
}

ssize_t read(int fd, void *buf, size_t count)
{
    static auto real = next<ssize_t (*)(int, void *, size_t)>("read");
    if (fails("read", path_of(fd)))
        return -1;
    return real(fd, buf, count);
}

ssize_t write(int fd, const void *buf, size_t count)
{
    static auto real = next<ssize_t (*)(int, const void *, size_t)>("write");
    if (fails("write", path_of(fd)))
        return -1;
    return real(fd, buf, count);
}

int poll(struct pollfd *fds, nfds_t n, int timeout)
{
    static auto real = next<int (*)(struct pollfd *, nfds_t, int)>("poll");
    if (n > 0 && fails("poll", path_of(fds[0].fd)))
        return -1;
    return real(fds, n, timeout);
}

// The utility's waits are ppoll, so that a signal cannot slip in before one:
// a rule for poll fails them too.
int ppoll(struct pollfd *fds, nfds_t n, const struct timespec *timeout, const sigset_t *mask)
{
    static auto real = next<int (*)(struct pollfd *, nfds_t, const struct timespec *, const sigset_t *)>("ppoll");
    if (n > 0 && fails("poll", path_of(fds[0].fd)))
        return -1;
    return real(fds, n, timeout, mask);
}

int fstat(int fd, struct stat *st)
{
    static auto real = next<int (*)(int, struct stat *)>("fstat");
    if (fails("fstat", path_of(fd)))
        return -1;
    return real(fd, st);
}

int close(int fd)
{
    static auto real = next<int (*)(int)>("close");
    const bool failed = fails("close", path_of(fd));
    const int code = errno;
    // A failed close still releases the descriptor, as on Linux.
    int result = real(fd);
    remember(fd, "");
    if (failed) {
        errno = code;
        return -1;
    }
    return result;
}

int link(const char *from, const char *to)
{
    static auto real = next<int (*)(const char *, const char *)>("link");
    if (fails("link", to, from))
        return -1;
    char from_room[512];
    char to_room[512];
    return real(moved(from, from_room, sizeof from_room), moved(to, to_room, sizeof to_room));
}

int unlink(const char *path)
{
    static auto real = next<int (*)(const char *)>("unlink");
    char room[512];
    return real(moved(path, room, sizeof room));
}

int flock(int fd, int operation)
{
    static auto real = next<int (*)(int, int)>("flock");
    if (fails("flock", path_of(fd)))
        return -1;
    return real(fd, operation);
}

int ioctl(int fd, unsigned long request, ...)
{
    static auto real = next<int (*)(int, unsigned long, ...)>("ioctl");
    va_list ap;
    va_start(ap, request);
    void *arg = va_arg(ap, void *);
    va_end(ap);
    if (fails(request_name(request), path_of(fd)))
        return -1;
    return real(fd, request, arg);
}

FILE *fopen(const char *path, const char *mode)
{
    static auto real = next<FILE *(*)(const char *, const char *)>("fopen");
    if (fails("fopen", path))
        return nullptr;
    FILE *f = real(path, mode);
    if (f != nullptr)
        remember(fileno(f), path);
    return f;
}

FILE *fdopen(int fd, const char *mode)
{
    static auto real = next<FILE *(*)(int, const char *)>("fdopen");
    if (fails("fdopen", path_of(fd)))
        return nullptr;
    return real(fd, mode);
}

int fseek(FILE *f, long offset, int whence)
{
    static auto real = next<int (*)(FILE *, long, int)>("fseek");
    if (fails("fseek", path_of(fileno(f))))
        return -1;
    return real(f, offset, whence);
}

int ferror(FILE *f)
{
    static auto real = next<int (*)(FILE *)>("ferror");
    if (fails("ferror", path_of(fileno(f))))
        return 1;
    return real(f);
}

} // extern "C"

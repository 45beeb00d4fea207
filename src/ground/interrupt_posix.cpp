#include "ground/interrupt.h"

#include <cerrno>
#include <ctime>
#include <poll.h>
#include <signal.h>

volatile std::sig_atomic_t interrupt_signal;

namespace {

constexpr int handled[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

bool held; // see interrupt_hold
sigset_t unmuted_mask; // the signal mask outside pipe_signal_mute

void on_signal(int signo) { interrupt_signal = signo; }

sigset_t handled_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : handled)
        sigaddset(&set, s);
    return set;
}

} // namespace

void interrupt_install()
{
    struct sigaction sa = {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0; // no SA_RESTART: a blocked read must come back
    for (int s : handled)
        sigaction(s, &sa, nullptr);
}

void interrupt_clear() { interrupt_signal = 0; }

void interrupt_hold(bool on) { held = on; }

bool wait_interrupted() { return interrupt_signal != 0 && !held; }

bool interrupt_ends_run() { return interrupt_signal != 0 && interrupt_signal != SIGINT; }

int interrupt_status() { return 128 + interrupt_signal; }

int interrupt_poll(pollfd *fds, unsigned long count, int timeout_ms)
{
    // The signals wait while the flag is tested; ppoll lets them in
    // together with the wait, so none falls between the two.
    sigset_t block = handled_set();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &block, &old);
    if (wait_interrupted()) {
        sigprocmask(SIG_SETMASK, &old, nullptr);
        errno = EINTR;
        return -1;
    }
    timespec ts{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000};
    int n = ppoll(fds, count, timeout_ms < 0 ? nullptr : &ts, &old);
    int code = errno;
    sigprocmask(SIG_SETMASK, &old, nullptr);
    errno = code;
    return n;
}

void interrupt_sleep(int milliseconds)
{
    timespec end;
    clock_gettime(CLOCK_MONOTONIC, &end);
    end.tv_sec += milliseconds / 1000;
    end.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000;
    if (end.tv_nsec >= 1000000000) {
        end.tv_sec++;
        end.tv_nsec -= 1000000000;
    }
    for (;;) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        long long left = (end.tv_sec - now.tv_sec) * 1000LL + (end.tv_nsec - now.tv_nsec) / 1000000;
        if (left <= 0 || interrupt_poll(nullptr, 0, static_cast<int>(left)) >= 0 || wait_interrupted())
            return;
    }
}

void pipe_signal_mute()
{
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, &unmuted_mask);
}

void pipe_signal_unmute()
{
    // One thread: a SIGPIPE that waits now came of the writes just made (a
    // kill of that signal in this moment goes with it).
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t waiting;
    if (!sigismember(&unmuted_mask, SIGPIPE) && sigpending(&waiting) == 0 && sigismember(&waiting, SIGPIPE)) {
        const timespec now{0, 0};
        sigtimedwait(&pipe, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &unmuted_mask, nullptr);
}

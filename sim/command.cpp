// The command of --com and the --link: the device lives as long as the
// command, and takes its link away when it ends.

#include "core.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the command of --com as a child and ends the simulator with that command's status. A
// SIGCHLD handler writes a byte to a non-blocking pipe whose read end is child_fd, which the
// line's waits poll. On a wake, child_check drains the pipe and reaps the command. The --link
// symlink made by make_link is removed by whichever ends the process: sim_finish or on_stop.
int child_fd = -1;

namespace {

pid_t child_pid = -1;
int child_pipe[2] = {-1, -1};
bool link_made;

// Runs as a signal handler, so it only writes to the pipe and restores errno for the interrupted
// code. A failed write on a full pipe is ignored, because the bytes already there still wake the
// reader.
void on_child(int)
{
    int saved = errno;
    char b = 0;
    if (write(child_pipe[1], &b, 1) < 0) {
    }
    errno = saved;
}

} // namespace

void on_stop(int sig)
{
    if (link_made)
        unlink(core_opts.link);
    // Restoring the default action before raising lets the process die of sig itself, so its
    // parent sees that signal.
    signal(sig, SIG_DFL);
    raise(sig);
}

void sim_finish(int status)
{
    sim_log("the command ended with status %d", status);
    if (link_made)
        unlink(core_opts.link);
    std::exit(status);
}

void child_check()
{
    char sink[16];
    while (read(child_fd, sink, sizeof sink) > 0) {
    }
    int st = 0;
    // If the command has not been reaped yet, this returns and the simulation goes on.
    if (waitpid(child_pid, &st, WNOHANG) != child_pid)
        return;
    // A command killed by signal 15 gives 128 + 15 = 143, as a shell reports it.
    sim_finish(WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st));
}

bool make_link(const char *target)
{
    if (core_opts.link == nullptr)
        return true;
    struct stat st;
    // An existing symlink is replaced, but any other file is left alone and refused.
    if (lstat(core_opts.link, &st) == 0) {
        if (!S_ISLNK(st.st_mode)) {
            std::fprintf(stderr, "diriduzede-sim: %s exists and is no symbolic link\n", core_opts.link);
            return false;
        }
        unlink(core_opts.link);
    }
    if (symlink(target, core_opts.link) != 0) {
        std::fprintf(stderr, "diriduzede-sim: cannot make the link %s: %s\n", core_opts.link, std::strerror(errno));
        return false;
    }
    link_made = true;
    return true;
}

bool start_command(char **command, const char *line)
{
    if (pipe2(child_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("diriduzede-sim: pipe");
        return false;
    }
    child_fd = child_pipe[0];
    struct sigaction sa {};
    sa.sa_handler = on_child;
    // SA_NOCLDSTOP wakes the handler only when the command ends, not when it stops, and SA_RESTART
    // resumes interrupted calls.
    sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &sa, nullptr);

    char name[32];
    // With --com 3 this gives DIRIDUZEDE_COM3.
    std::snprintf(name, sizeof name, "DIRIDUZEDE_COM%ld", core_opts.com);
    child_pid = fork();
    if (child_pid < 0) {
        std::perror("diriduzede-sim: fork");
        return false;
    }
    if (child_pid == 0) {
        // The command gets the default action for these signals, whatever the simulator itself
        // inherited.
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        setenv(name, line, 1);
        execvp(command[0], command);
        std::fprintf(stderr, "diriduzede-sim: cannot run %s: %s\n", command[0], std::strerror(errno));
        // 127 is the status a shell gives for a command it cannot run. _exit skips the parent's
        // stdio flushing and exit handlers.
        _exit(127);
    }
    // Ctrl-C at the terminal is for the command; the device lives as long as it.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    sim_log("running %s with %s=%s", command[0], name, line);
    return true;
}

// Keys typed while the device works, on a POSIX terminal: not echoed (they
// would land inside the progress line) and dropped before the console is read
// again, so that none runs as a command or answers a question. Only ECHO is
// cleared: Ctrl-C still raises SIGINT.

#include "ground/console.h"

#include <cstdio>
#include <cstdlib>
#include <termios.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

namespace {

bool device_busy;   // between console_device_begin and console_device_end
bool echo_cleared;  // the terminal's ECHO is off by our doing
termios saved;      // the settings before, put back as they were

// Only the foreground process may set the terminal (a background one would be
// stopped by SIGTTOU).
bool own_terminal()
{
    return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

void echo_off()
{
    if (echo_cleared || !own_terminal() || tcgetattr(STDIN_FILENO, &saved) != 0)
        return;
    if (!(saved.c_lflag & ECHO))
        return;
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0)
        echo_cleared = true;
}

void drop_typed_keys()
{
    if (!isatty(STDIN_FILENO))
        return;
    tcflush(STDIN_FILENO, TCIFLUSH);
#if defined(__GLIBC__)
    // What the stream read ahead of the terminal too.
    __fpurge(stdin);
#endif
}

void restore_at_exit()
{
    console_keys_restore();
}

} // namespace

void console_device_begin()
{
    static bool at_exit = std::atexit(restore_at_exit) == 0;
    (void)at_exit;
    device_busy = true;
    echo_off();
}

void console_device_end()
{
    if (!device_busy)
        return;
    device_busy = false;
    drop_typed_keys();
    console_keys_restore();
}

void console_keys_before_read()
{
    if (!device_busy)
        return;
    drop_typed_keys();
    console_keys_restore();
}

void console_keys_after_read()
{
    if (device_busy)
        echo_off();
}

void console_keys_restore()
{
    if (!echo_cleared)
        return;
    echo_cleared = false;
    // TCSAFLUSH would drop what is typed from here on too; what was typed is
    // dropped separately where it must be.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

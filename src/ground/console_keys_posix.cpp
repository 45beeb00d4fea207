// Keys typed while the device works, on a POSIX terminal. Only ECHO is
// cleared: Ctrl-C still raises SIGINT.

#include "ground/console_keys.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <stdio_ext.h>
#endif

namespace {

bool echo_cleared;  // the terminal's ECHO is off by our doing
termios saved;      // the settings before, put back as they were

// Only the foreground process may set the terminal (a background one would be
// stopped by SIGTTOU).
bool own_terminal()
{
    return isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) == getpgrp();
}

} // namespace

void keys_echo_off()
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

void keys_drop_typed()
{
    if (!isatty(STDIN_FILENO))
        return;
    tcflush(STDIN_FILENO, TCIFLUSH);
#if defined(__GLIBC__)
    // What the stream read ahead of the terminal too.
    __fpurge(stdin);
#endif
}

void keys_echo_restore()
{
    if (!echo_cleared)
        return;
    echo_cleared = false;
    // TCSAFLUSH would drop what is typed from here on too; what was typed is
    // dropped separately where it must be.
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
}

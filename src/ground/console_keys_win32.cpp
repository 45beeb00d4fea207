// Keys typed while the device works, on a Windows console: not echoed, and
// dropped before the console is read again. Ctrl-C keeps its handler.

#include "ground/console.h"

#include <cstdlib>
#include <windows.h>

namespace {

bool device_busy;
bool echo_cleared;
DWORD saved_mode;

HANDLE console_in()
{
    return GetStdHandle(STD_INPUT_HANDLE);
}

void echo_off()
{
    DWORD mode;
    if (echo_cleared || !GetConsoleMode(console_in(), &mode) || !(mode & ENABLE_ECHO_INPUT))
        return;
    saved_mode = mode;
    if (SetConsoleMode(console_in(), mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        echo_cleared = true;
}

void drop_typed_keys()
{
    DWORD mode;
    if (GetConsoleMode(console_in(), &mode))
        FlushConsoleInputBuffer(console_in());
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
    SetConsoleMode(console_in(), saved_mode);
}

// Keys typed while the device works: not echoed (they would land inside the
// progress line) and dropped before the console is read again, so that none
// runs as a command or answers a question. What a terminal does for it is in
// console_keys_posix.cpp and console_keys_win32.cpp.

#include "ground/console.h"
#include "ground/console_keys.h"

#include <cstdlib>

namespace {

bool device_busy; // between console_device_begin and console_device_end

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
    keys_echo_off();
}

void console_device_end()
{
    if (!device_busy)
        return;
    device_busy = false;
    keys_drop_typed();
    console_keys_restore();
}

void console_keys_before_read()
{
    if (!device_busy)
        return;
    keys_drop_typed();
    console_keys_restore();
}

void console_keys_after_read()
{
    if (device_busy)
        keys_echo_off();
}

void console_keys_restore()
{
    keys_echo_restore();
}

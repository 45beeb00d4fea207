// Keys typed while the device works, on a Windows console. Ctrl-C keeps its
// handler.

#include "ground/console_keys.h"

#include <windows.h>

namespace {

bool echo_cleared;
DWORD saved_mode;

HANDLE console_in()
{
    return GetStdHandle(STD_INPUT_HANDLE);
}

} // namespace

void keys_echo_off()
{
    DWORD mode;
    if (echo_cleared || !GetConsoleMode(console_in(), &mode) || !(mode & ENABLE_ECHO_INPUT))
        return;
    saved_mode = mode;
    if (SetConsoleMode(console_in(), mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        echo_cleared = true;
}

void keys_drop_typed()
{
    DWORD mode;
    if (GetConsoleMode(console_in(), &mode))
        FlushConsoleInputBuffer(console_in());
}

void keys_echo_restore()
{
    if (!echo_cleared)
        return;
    echo_cleared = false;
    SetConsoleMode(console_in(), saved_mode);
}

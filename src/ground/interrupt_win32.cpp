#include "ground/interrupt.h"

#include <windows.h>

volatile std::sig_atomic_t interrupt_signal;

namespace {

// The console events under the numbers of the signals they stand for, so
// that the exit statuses read as on POSIX: Ctrl-C 130, Ctrl-Break 149,
// the console closed 129.
constexpr int event_ctrl_c = 2;
constexpr int event_break = 21;
constexpr int event_close = 1;

bool held; // see interrupt_hold

BOOL WINAPI on_event(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
        interrupt_signal = event_ctrl_c;
        return TRUE;
    case CTRL_BREAK_EVENT:
        interrupt_signal = event_break;
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        interrupt_signal = event_close;
        // The process ends as soon as this returns: give the main thread
        // the few seconds the system allows to close the port and exit.
        Sleep(4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void interrupt_install() { SetConsoleCtrlHandler(on_event, TRUE); }

void interrupt_clear() { interrupt_signal = 0; }

void interrupt_hold(bool on) { held = on; }

bool wait_interrupted() { return interrupt_signal != 0 && !held; }

bool interrupt_ends_run() { return interrupt_signal != 0 && interrupt_signal != event_ctrl_c; }

int interrupt_status() { return 128 + interrupt_signal; }

void interrupt_sleep(int milliseconds)
{
    // In slices, so that an event is seen within 50 ms.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(milliseconds < 0 ? 0 : milliseconds);
    for (ULONGLONG now = GetTickCount64(); now < end && !wait_interrupted(); now = GetTickCount64())
        Sleep(static_cast<DWORD>(end - now < 50 ? end - now : 50));
}

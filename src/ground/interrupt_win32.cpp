#include "ground/interrupt.h"

#include "ground/console.h"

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

HANDLE main_thread;                // the thread that reads the console
volatile LONG in_console_read;     // it is in a read of standard input

// Wakes a read of standard input that the event should end. The read may
// be just about to start, so the cancel is tried until it has ended. A pipe
// whose read cannot be cancelled (Wine's) would keep the run waiting for
// ever: when the event ends the run, it ends here, nothing being sent then.
void cancel_console_read()
{
    for (int tries = 0; tries < 20 && in_console_read != 0; tries++) {
        CancelSynchronousIo(main_thread);
        Sleep(10);
    }
    if (in_console_read == 0 || (console_interactive && !interrupt_ends_run()))
        return;
    static const char text[] = "interrupted while waiting for input\r\n";
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text, sizeof text - 1, &written, nullptr);
    ExitProcess(static_cast<UINT>(interrupt_status()));
}

BOOL WINAPI on_event(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
        interrupt_signal = event_ctrl_c;
        cancel_console_read();
        return TRUE;
    case CTRL_BREAK_EVENT:
        interrupt_signal = event_break;
        cancel_console_read();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        interrupt_signal = event_close;
        cancel_console_read();
        // The process ends as soon as this returns: give the main thread
        // the few seconds the system allows to close the port and exit.
        Sleep(4000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void interrupt_install()
{
    DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &main_thread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(on_event, TRUE);
}

void interrupt_console_wait(bool on) { in_console_read = on ? 1 : 0; }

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

void pipe_signal_mute() {}

void pipe_signal_unmute() {}

#pragma once

// Interrupts: Ctrl-C, a kill, a hang-up or a closed console ask the running
// command to stop at its next safe point. The handlers only set
// interrupt_signal; every wait of the utility ends early when it is set, and
// the code that waited decides what stopping means there.

#include <csignal>

// The signal's number (on Windows the console event's, see
// interrupt_win32.cpp), 0 while there is none.
extern volatile std::sig_atomic_t interrupt_signal;

// Installs the handlers: SIGINT, SIGTERM, SIGHUP and SIGPIPE on POSIX;
// Ctrl-C, Ctrl-Break and the console's close event on Windows.
void interrupt_install();

inline bool interrupted() { return interrupt_signal != 0; }

// Forgets an interrupt that has been dealt with (Ctrl-C at the prompt of
// an operator).
void interrupt_clear();

// Whether the interrupt ends the run even at an operator's prompt: anything
// but Ctrl-C does.
bool interrupt_ends_run();

// The exit status of a run that an interrupt ended: 128 + its number.
int interrupt_status();

// While held, the waits do not end early on an interrupt (interrupted()
// still tells of it): the reply to what was just sent is still awaited, so
// what the device took is known. Only for waits well below 200 ms.
void interrupt_hold(bool on);

// Whether a wait should end now: an interrupt, and no hold.
bool wait_interrupted();

// Sleeps, waking early on an interrupt.
void interrupt_sleep(int milliseconds);

// Around the writes to a file whose reader may go away (a trace FIFO): a
// broken pipe there fails the write (EPIPE) and neither ends the run nor
// counts as an interrupt. Standard output keeps its SIGPIPE. No signal comes
// of a broken pipe on Windows, so there they do nothing.
void pipe_signal_mute();
void pipe_signal_unmute();

#ifdef _WIN32
// Around a blocking read of standard input: the console event's handler
// cancels that read (a pipe's read would not end by itself).
void interrupt_console_wait(bool on);
#else
struct pollfd;
// poll() that an interrupt ends at once, with no gap between the test of the
// flag and the wait: -1 and errno EINTR when interrupted.
int interrupt_poll(pollfd *fds, unsigned long count, int timeout_ms);
#endif

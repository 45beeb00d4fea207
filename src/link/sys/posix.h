// What the POSIX backend's files share: the UUCP lock files, the clock and
// the poll() time-out of the waits, and the close at exit. The table of open
// ports is posix_port.h.

#pragma once

#include <cstddef>
#include <cstdint>

// Where serial programs leave their UUCP lock files, LCK..NAME holding the
// PID of the program that has the device.
constexpr char lock_dir[] = "/var/lock";
constexpr int lock_path_size = 160;

// What lies at a lock file's name: nothing, a regular file (its PID, if it
// could be read, in *pid), or something else that no lock file is.
enum lock_kind { lock_kind_none, lock_kind_file, lock_kind_other };

// lock_take's *make_error for a lock file's name taken by something that is
// no regular file; no errno has this value.
constexpr int lock_not_regular = -1;

bool lock_path_of(const char *device, char *lock, size_t size);
lock_kind lock_look(const char *lock, int *pid);
int lock_owner(const char *lock);
bool process_lives(int pid);
bool lock_take(const char *path, bool held_here, char *lock, size_t size, int *holder, int *make_error);
void lock_give_back(const char *lock);
void process_name(int pid, char *name, size_t size);

// The monotonic clock, in nanoseconds (posix_timeouts.cpp).
int64_t now_ns();
// A poll() time-out that waits at least wait_ns; -1 waits for ever.
int poll_ms(int64_t wait_ns);

// Closes every port still open, so that an exit puts their settings back
// and leaves no lock file (posix_close.cpp).
void close_all_ports();

// The POSIX backend's open ports: what each handle carries, and the error
// the last failing call saved.

#pragma once

#include "link/sys/posix.h"
#include "link/sys/sys.h"

#include <asm/termbits.h>

// What a handle carries beyond its descriptor.
struct port_slot {
    bool used;
    int fd;
    bool strip_nulls;
    sys_timeouts timeouts;
    char lock[lock_path_size]; // the lock file taken for it, "" for none
    bool restore;              // a tty: its settings at the open go back at the close
    termios2 found;
};
constexpr int port_slot_count = 8;
extern port_slot port_slots[port_slot_count];

// The open port of a handle; nullptr for none.
port_slot *port_slot_of(sys_handle h);

// Saves code for sys_last_error; -1, the failure's result.
int port_fail(int code);

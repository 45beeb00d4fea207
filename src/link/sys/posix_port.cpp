// The table of open ports and the saved error code.

#include "link/sys/posix_port.h"
#include "link/sys/sys.h"

#include <cstdio>
#include <cstring>

// The table is fixed; a handle is its port's descriptor, found by the linear search in
// port_slot_of.
port_slot port_slots[port_slot_count];

namespace {

// Shared by every call and written only by port_fail, so it keeps the last failure even after
// later successes.
int saved_error;

} // namespace

int port_fail(int code)
{
    saved_error = code;
    return -1;
}

port_slot *port_slot_of(sys_handle h)
{
    for (port_slot &s : port_slots)
        if (s.used && s.fd == h)
            return &s;
    return nullptr;
}

int sys_last_error()
{
    return saved_error;
}

void sys_error_message(int code, char *text, int size)
{
    if (text == nullptr || size <= 0)
        return;
    char scratch[256];
    // This strerror_r returns a pointer that may not be scratch, so message is what gets printed.
    const char *message = strerror_r(code, scratch, sizeof scratch);
    std::snprintf(text, static_cast<size_t>(size), "%s", message);
}

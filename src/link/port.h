#pragma once

// The serial port layer: one open port at most, every operation on it.

#include "link/sys/sys.h"

#include <cstdint>

extern char port_name[8];           // "COMn", written by the callers before open_port
extern sys_handle port_handle;      // what the last open returned, also an invalid handle
extern sys_line port_line;          // the line settings in force
extern sys_timeouts port_timeouts;  // the standing time-outs

// What open_port and set_comm_prop return: port_ok, or the step that
// failed. From port_no_memory on, set_comm_prop has closed the port.
enum port_result {
    port_ok = 0,
    port_null_name = -1,
    port_not_opened = -2,       // open_port: the system refused the open
    port_bad_rate = -2,         // set_comm_prop: a rate the device has not
    port_not_set_up = -3,       // open_port: set_comm_prop failed
    port_no_memory = -3,        // set_comm_prop from here on
    port_no_properties = -4,
    port_no_memory_again = -5,
    port_no_properties_again = -6,
    port_params_fixed = -7,
    port_data_bits_fixed = -9,
    port_stop_parity_fixed = -10,
    port_timeouts_fixed = -11,
    port_no_line = -12,
    port_line_refused = -13,
    port_timeouts_refused = -14, // open_port
};

// port_ok when the port is open, set up and purged.
int open_port(const char *name, int rate);

// port_ok when 8N1 without handshaking at rate is in force.
int set_comm_prop(const char *name, int rate);

// The number of bytes received, 0 to size, within
// size * (10000 / rate) + timeout_ms + 10 ms (standing time-outs for 0).
// Never returns on failure: port_fatal ends the process with status 3.
// An interrupt ends the wait early; the count is what had arrived by then.
int read_port(const char *name, void *buf, int size, int timeout_ms);

// The bytes that have come already, 0 to size, without waiting for more.
// Failures as read_port.
int read_port_waiting(const char *name, void *buf, int size);

// What write_port returns when it fails; count on success.
enum write_result {
    write_bad_argument = -1, // null name or a count below 1
    write_null_bytes = -2,
    write_failed = -3, // the write failed or could not send every byte in time
};
int write_port(const char *name, const void *bytes, int count);

// Discards both queues.
void purge_port();
void close_port();

// The system's text for the error saved by the last failing system call;
// valid until the next call.
const char *sys_error_text();

// Writes message and the codes to standard error; for a non-zero code waits
// 5 seconds and ends the process with status 3.
void port_fatal(int code, const char *message);

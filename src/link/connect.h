#pragma once

#include "ground/state.h"

// The connection with the device: connect, baud and disconnect, the connect
// exchange and the dump of what the device sent.

extern char rx_buf[1024];  // the device's replies; the firmware loader's too
extern int link_baud;      // the rate connect or baud last asked for

constexpr int connect_plain = 0;   // dev_connect: open, banner, version, attention
constexpr int connect_resync = 1;  // dev_connect: CR and prompt after "host <rate>"

constexpr int min_version_major = 2;
constexpr int min_version_minor = 1;
constexpr long power_on_wait_s = 20;

// What dev_connect returns: connect_ok when the device confirmed the link,
// else the step that failed.
enum connect_result {
    connect_ok = 0,
    connect_already = 1,       // already connected
    connect_not_opened = 2,    // the port did not open
    connect_no_banner = 3,     // no "Diriduzede" within the wait
    connect_bad_version = 4,   // no version, or one too old
    connect_no_attention = 5,  // the attention byte was not written
    connect_not_confirmed = 6, // no "Connected <rate>"
    connect_no_cr = 7,         // resync: the CR was not written
    connect_no_prompt = 8,     // resync: no prompt within 20 s
    connect_interrupted = 9,   // an interrupt stopped the exchange; the port is closed
};

// Prints its messages, sets connected, closes the port on failure.
int dev_connect(int rate, int mode);

// Reads the line until a read of 100 ms brings nothing, then purges both
// queues. A device that never falls silent (a running digipeater logging
// its traffic) is cut off after drain_limit_ms of continuous data.
constexpr int drain_limit_ms = 2000;
void drain_port(void *scratch, int size);

// The shell's commands; each takes its words with next_word. connect fails
// when it ends not connected, baud when the device did not confirm the rate.
handler_result cmd_connect();
handler_result cmd_baud();
void cmd_disconnect();

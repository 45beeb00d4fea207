#pragma once

#include "ground/state.h"

#include <cstdint>
#include <cstdio>

// The firmware update: the `firmware` command and the loader exchange.

extern char fw_file_name[256];  // the command's file name argument
extern int64_t fw_start_time;   // wall-clock seconds when the record transfer began

// Results of firmware(), numbered in the order of its steps.
enum fw_result {
    fw_ok = 0,
    fw_no_file_name = -1,
    fw_cannot_open = -2,
    fw_bad_file = -4,        // the verifier refused the file
    fw_port_failed = -5,
    fw_no_prompt = -6,       // no loader prompt after power-on
    fw_sync_write_failed = -7,
    fw_no_sync = -8,
    fw_ident_write_failed = -9,
    fw_no_ident_ack = -10,
    fw_record_write_failed = -11,
    fw_too_many_errors = -12,
    fw_fatal = -13,          // the loader's fatal status
    fw_buffer_full = -14,    // the loader's buffer-full status
    fw_read_failed = -15,    // a read of the file failed mid-way
    fw_file_changed = -16,   // not rewound, or no longer what was checked
    fw_interrupted = -17,    // an interrupt, at the Enter prompt or between two record lines
    fw_unexpected_status = -18, // a status that answers no line sent
    fw_state_unknown = -19,  // a late status to a sending taken as unanswered, and no ACK
};

// The first step of an update: opens the HEX file and verifies it whole,
// with the messages of a failure. Returns the count of record lines, with
// the file left open in *file (closed when file is nullptr), or
// fw_cannot_open or fw_bad_file.
int fw_open_checked(const char *file_name, std::FILE **file);

// Flashes the Intel HEX file through the device's loader on COM<port>:
// fw_ok when every record line was acknowledged, else the failing step.
int firmware(int port, const char *file_name);

// Redraws the progress line: done of total record lines acknowledged.
void fw_progress(unsigned long done, unsigned long total);

// The progress line for elapsed seconds, into line (at least fw_progress_size
// bytes); returns its length.
constexpr int fw_progress_size = 96;
int fw_progress_text(char *line, int64_t elapsed, unsigned long done, unsigned long total);

// The shell's `firmware` command: com_port file_name. It fails unless the
// update succeeded.
handler_result cmd_firmware();

#pragma once

// Lines that explain a fixed message, printed right after it on a terminal
// and in the option modes (console_explain); the piped prompt without options
// stays with the fixed messages alone. Every such text lives here.

// A meaning for each result number of one family: the failure table.
struct result_meaning {
    int code;
    const char *text;
};

// After "cannot open NAME": the system's reason (error, an errno value), and
// a line when the name begins or ends with a blank.
void hint_open_failed(const char *name, int error);

// After a message that carries a result number: its meaning in table
// (count rows); nothing for a number the table lacks.
void hint_result(int code, const result_meaning *table, int count);

// After the connect's message for a device that sent nothing in seconds.
void hint_nothing_received(long seconds);

// After a firmware version below the minimum.
void hint_old_firmware();

// After "Firmware file is empty!": no line begins with ':' among lines read.
void hint_no_record_line(unsigned long lines);

// After the refusal of a record longer than 128 data bytes, and of a data
// record whose offset is no multiple of 4: the device's loader's rules.
void hint_record_too_long();
void hint_record_misaligned();

// What the device's loader refuses, for --help and the hints.
extern const char loader_rule_length[];
extern const char loader_rule_alignment[];

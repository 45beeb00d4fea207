#pragma once

// The console: every message of the utility goes out through print_msg, so
// one call's text reaches the console in one piece (console_print.cpp);
// command lines and the answers to questions come in through
// read_command_line and read_console_line (console_read.cpp); an interrupt
// is reported by report_interrupt (console_interrupt.cpp).

#include "ground/completion_list.h"

// How the console is used, set once at start-up.
extern bool console_plain;       // output for a log: no bells, whole progress lines
extern bool console_interactive; // an operator types the commands: Ctrl-C goes back to the prompt
extern bool console_assume_yes;  // every question is answered yes without reading
// On a terminal and in the option modes lines that explain (a reason, a hint,
// the warnings) may follow the fixed messages; the piped prompt without
// options prints the fixed messages alone.
extern bool console_explain;

// The name the utility's own lines on standard error begin with.
extern const char program_name[];

int print_msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// What a read of the console brought.
enum console_read {
    console_end = 0,         // the end of input, or a read error
    console_line = 1,        // a line (for console_gets, the first size - 1 characters of one)
    console_interrupted = 2, // an interrupt came first; nothing was taken
    console_too_long = 3,    // a line of more than size - 1 characters, read to its end and dropped
    console_nul_byte = 4,    // a line holding a NUL byte, read to its end and dropped
};

// Reads one line from standard input into buf, as fgets does; an interrupt
// ends the wait.
int console_gets(char *buf, int size);

// Reads one whole console line into buf, without its line end (LF, or a CR
// right before it). A line of more than size - 1 characters, or one holding
// a NUL byte, is refused whole: it is read up to its line feed and none of
// it is kept, so no part of it is ever taken as a command or an answer.
// read_command_line reads command lines (with the history and completion
// when editing), read_console_line answers.
int read_console_line(char *buf, int size);
int read_command_line(char *buf, int size);

// Line editing: when standard input and standard output are both terminals
// (Linux), lines are read with editing from here on; command lines with the
// history and completion, answers without. Otherwise nothing changes and
// the input is read as it comes. true when editing is on.
bool console_begin_editing();
bool console_editing();

// Puts a command line that ran into the history of this run (editing only).
void console_history_add(const char *line);

// Where the command lines' Tab completion takes its candidates from.
void console_set_completer(completer_fn completer);

// The answer to a question just printed: read_console_line, or with
// console_assume_yes the answer shown, then taken without reading.
int console_answer(char *buf, int size, const char *answer);

// Says why an answer that console_answer refused (console_too_long,
// console_nul_byte) was not taken; size is the answer's buffer.
void console_answer_refused(int result, int size);

// Ends a line that print_msg left open (a question, a progress bar).
void console_end_line();

// Says what an interrupt stopped: on standard output for an operator, on
// standard error for a script, after ending an open line either way.
void report_interrupt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Whether report_interrupt said something since the last call.
bool interrupt_reported();

// Writes text to standard output as it is (the single newlines, the angles
// text); what fputs returns.
int console_puts(const char *text);

// Notes the reason of a failed write to standard output, for a writer that
// is handed the stream itself; call it after such writes.
void console_note_write();

// At the end of the run: closes standard output and returns the reason
// (an errno value) of the first write to it that failed, 0 when all went out.
int console_write_error();

// Gives each of the standard descriptors 0, 1 and 2 that is closed to the
// null device, before anything else opens a file (std_streams_posix.cpp,
// std_streams_win32.cpp). false when one could not be filled.
bool console_fill_std_streams();

// The checks name each error again in the editors' form: while kept, the
// first error message printed (its first line, without the bells, a leading
// line end and "Error: ") is kept until console_first_error takes it.
void console_keep_errors(bool on);
// "" when none was printed since the last call.
const char *console_first_error();

// Keys typed while the device works (console_keys.cpp): from
// console_device_begin on, a terminal does not echo them; before the console
// is read, and at console_device_end, what was typed is dropped and the echo
// is back. Ctrl-C keeps working.
void console_device_begin();
void console_device_end();
// Around each read of the console.
void console_keys_before_read();
void console_keys_after_read();
// The terminal's settings as they were; also at exit.
void console_keys_restore();

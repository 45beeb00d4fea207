#pragma once

// The console: every message of the utility goes out through print_msg, so
// one call's text reaches the console in one piece; answers to questions
// come in through read_console_line.

// The name the utility's own lines on standard error begin with.
extern const char program_name[];

int print_msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Writes text to standard output as it is (the single newlines, the angles
// text); what fputs returns.
int console_puts(const char *text);

// Notes the reason of a failed write to standard output, for a writer that
// is handed the stream itself; call it after such writes.
void console_note_write();

// At the end of the run: closes standard output and returns the reason
// (an errno value) of the first write to it that failed, 0 when all went out.
int console_write_error();

// Reads one console line into buf (at most size - 1 characters); what does
// not fit is thrown away up to the end of the line, so it never reaches the
// prompt as a command. false at the end of input.
bool read_console_line(char *buf, int size);

// Gives each of the standard descriptors 0, 1 and 2 that is closed to the
// null device, before anything else opens a file (std_streams_posix.cpp,
// std_streams_win32.cpp). false when one could not be filled.
bool console_fill_std_streams();

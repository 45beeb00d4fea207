#pragma once

// The console: every message of the utility goes out through print_msg, so
// one call's text reaches the console in one piece; answers to questions
// come in through read_console_line.

// How the console is used, set once at start-up.
extern bool console_plain;       // output for a log: no bells, whole progress lines
extern bool console_interactive; // an operator types the commands: Ctrl-C goes back to the prompt
extern bool console_assume_yes;  // every question is answered yes without reading

int print_msg(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// What a read of the console brought.
enum console_read {
    console_end = 0,         // the end of input, or a read error
    console_line = 1,        // a line (or the first size - 1 characters of one)
    console_interrupted = 2, // an interrupt came first; nothing was taken
};

// Reads one line from standard input into buf, as fgets does; an interrupt
// ends the wait.
int console_gets(char *buf, int size);

// Reads one console line into buf (at most size - 1 characters); what does
// not fit is thrown away up to the end of the line, so it never reaches the
// prompt as a command.
int read_console_line(char *buf, int size);

// The answer to a question just printed: read_console_line, or with
// console_assume_yes the answer shown, then taken without reading.
int console_answer(char *buf, int size, const char *answer);

// Ends a line that print_msg left open (a question, a progress bar).
void console_end_line();

// Says what an interrupt stopped: on standard output for an operator, on
// standard error for a script, after ending an open line either way.
void report_interrupt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Whether report_interrupt said something since the last call.
bool interrupt_reported();

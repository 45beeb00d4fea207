#pragma once

// The prompt loop: the lines read, the "." rule, each line run, the run's
// exit status.

#include "shell/dispatch.h"

// Runs one command line already in cmd_line.
cmd_result run_command_line();

// Takes a line just read into cmd_line (without its line end) as the prompt
// does: the "." rule applied, then runs it.
cmd_result take_command_line();

// Why a command line is refused before any of it runs: read_command_line's
// console_too_long or console_nul_byte, in words ("a command is longer than
// 255 characters"). -c refuses its lines with the same words.
const char *command_refusal(int read_result);

// The exit statuses of the prompt loop and of the command-line commands.
constexpr int exit_ok = 0;             // exit, quit or x; every command done
constexpr int exit_end_of_input = 1;   // standard input ended at the prompt
constexpr int exit_command_failed = 4; // a command failed under --bail or -c

// Prints "Command> " and reads the line into cmd_line: what
// read_command_line returns. The one place the prompt reads.
int prompt_read_line();

// The prompt loop; returns the exit status. With bail, the first command
// that fails ends it with exit_command_failed, and the end of input is 0.
int shell_loop(bool bail);

// Runs each line as typed at the prompt, without a prompt; the first that
// fails ends the run with exit_command_failed.
int run_lines(const char *const *lines, int count);

// The end of a run that an interrupt stopped: the port closed and its lock
// removed; the exit status 128 + the signal's number.
int end_interrupted();

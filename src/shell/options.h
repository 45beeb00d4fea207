#pragma once

// The utility's command line. With no arguments it goes straight to the
// prompt; the options do their work before it, or instead of it.

#include "shell/checks.h"

constexpr int cli_max_checks = 32;
constexpr int cli_max_commands = 64;

// Every option the command line sets, in one record. A new option is a new
// field here and a new row in options.cpp's table.
struct cli_options {
    bool help;                        // --help
    bool version;                     // --version
    bool list_ports;                  // --list-ports
    const char *trace;                // --trace FILE, nullptr for none
    cli_check checks[cli_max_checks]; // --check-config, --check-rules, --check-firmware
    int check_count;                  // in the order given
    bool strict;                      // --strict: a warning fails the checks
    const char *commands[cli_max_commands]; // -c LINE, --command=LINE, in the order given
    int command_count;
    bool bail;                        // --bail: the first failure at the prompt ends the run
    bool yes;                         // -y, --yes: every question answered yes
    const char *map;                  // --map FILE: the rules checked, drawn; nullptr for none
};

// The exit status of a command line that is refused.
constexpr int exit_usage = 2;

// Parses argv into *opts. Returns 0 when the command line is good; otherwise
// prints what is wrong and a usage line on standard error and returns
// exit_usage.
int parse_options(int argc, char **argv, cli_options *opts);

// Does what the options ask before the prompt. Returns the exit status when
// the process ends here, -1 when the prompt loop (or the -c lines) is to start.
int run_options(const cli_options *opts);

// The commands of the run, once run_options has returned -1: the -c lines,
// or the prompt loop; returns the exit status.
int run_session(const cli_options *opts);

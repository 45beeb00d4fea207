#pragma once

// The file checks of the command line: each file read as its command reads it.

enum cli_check_kind { check_config, check_rules, check_firmware };

// A file to check, with the reader of its kind.
struct cli_check {
    int kind; // cli_check_kind
    const char *file;
};

// The exit status of checks where a file failed.
constexpr int exit_check_failed = 2;

// Runs the checks of the command line in their order, each file read by the
// reader of its command with that command's messages, on the state a fresh
// prompt has; a file that read without error is then looked over for
// warnings. 0 when every file passed, exit_check_failed otherwise, and with
// strict also when any file gave a warning.
int run_checks(const cli_check *checks, int count, bool strict);

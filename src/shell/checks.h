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

// --map: the file opened before the checks run, so that a name that cannot
// be written stops the run before anything else; nullptr after a message on
// standard error. "-" is standard output, and the checks' own lines then go
// to standard error so that standard output holds the picture alone.
#include <cstdio>
std::FILE *open_map(const char *name);

// Draws the rules file among the checks into file, a map of the kind that
// map_name's ending names, and closes it; the status of the run, status
// itself unless the map could not be written.
int finish_map(std::FILE *file, const char *map_name, const cli_check *checks, int count, int status);

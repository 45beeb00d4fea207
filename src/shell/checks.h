#pragma once

#include "shell/options.h"

// Runs the checks of the command line in their order, each file read by the
// reader of its command with that command's messages, on the state a fresh
// prompt has; a file that read without error is then looked over for
// warnings. 0 when every file passed, exit_check_failed otherwise, and with
// strict also when any file gave a warning.
int run_checks(const cli_check *checks, int count, bool strict);

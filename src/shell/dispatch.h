#pragma once

// The dispatch of each command code to its handler.

// What a command line comes to: the prompt goes on after it did its work or
// after it failed, or the run ends.
enum cmd_result {
    cmd_go_on,
    cmd_end_run, // exit, quit or x
    cmd_failed,  // see fail_table
};

// The handler of each command code.
cmd_result dispatch(int code);

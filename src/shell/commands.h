#pragma once

// The top of the utility: the command table, the prompt loop and the
// dispatch of each command code to its handler.

extern const char version_text[];

struct cmd_row {
    int shown;
    int code;
    const char *name;
    const char *args;
    const char *comment;
};
constexpr int cmd_count = 16;
extern const cmd_row cmd_table[cmd_count];

// Command codes of cmd_table; the handlers themselves are the cmd_<name> functions.
enum cmd_code {
    code_download = 0,
    code_firmware = 1,
    code_baud = 5,
    code_exit = 8,
    code_help = 22,
    code_dconfigure = 23,
    code_drules = 24,
    code_angles = 26,
    code_configure = 28,
    code_rules = 29,
    code_connect = 30,
    code_disconnect = 31,
    code_repeat = 33,
};

// The row index matching word by unambiguous prefix, prefix_none or
// prefix_ambiguous.
int match_command(const char *word);

void print_banner();
void help_summary();

// What command_code returns for a line with no command word, and after the
// refusal of an unknown or ambiguous word.
constexpr int code_none = -1;
constexpr int code_refused = -2;

// The command code of the line in cmd_line (after the "." rule), its words
// begun; code_none or code_refused.
int command_code();

// What a command line comes to: the prompt goes on after it did its work or
// after it failed, or the run ends.
enum cmd_result {
    cmd_go_on,
    cmd_end_run, // exit, quit or x
    cmd_failed,  // see fail_table
};

// What makes each command fail; the help, the manual and the README say the same.
struct fail_row {
    int code;
    const char *names; // as the help lists them
    const char *when;  // nullptr: it never fails
};
extern const fail_row fail_table[];
extern const int fail_rows;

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

// The handler of each command code.
cmd_result dispatch(int code);

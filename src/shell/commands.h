#pragma once

// The top of the utility: the command table, the command summary and the
// command code of a line.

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

// What makes each command fail; the help, the manual and the README say the same.
struct fail_row {
    int code;
    const char *names; // as the help lists them
    const char *when;  // nullptr: it never fails
};
extern const fail_row fail_table[];
extern const int fail_rows;

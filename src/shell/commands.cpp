/*
 * Holds the command table that the prompt matches against, the table of what makes each command
 * fail, and the help summary printed from the first. command_code splits cmd_line into words,
 * matches the first word by prefix through match_command, and names an unknown or ambiguous word
 * before returning code_refused. Rows whose shown is 0 are aliases: they match as commands but
 * stay out of the summary.
 */
#include "shell/commands.h"

#include "dz_version.h"
#include "ground/console.h"
#include "ground/shown.h"
#include "ground/state.h"
#include "ground/words.h"
#include "image/conf_image.h"

#include <cstdio>
#include <cstring>

const char version_text[] = "Version " DZ_VERSION;

// The row count is fixed by cmd_count, so a new row needs cmd_count raised too or the initializer
// has too many elements; the tabs in a comment carry its second line on under the Comments column.
const cmd_row cmd_table[cmd_count] = {
    {1, code_help, "help", "", "Displays this summary (alias ?)"},
    {0, code_help, "?", "", "Displays this summary"},
    {1, code_repeat, ".", "", "Repeats the previous command"},
    {1, code_angles, "angles", "", "Displays the Angles format used for Lat and Lon"},
    {1, code_baud, "baud", "baud",
     "Changes the baud rates on host and Diriduzede\n\t\t\t\tonce connected. Default [ ]"},
    {1, code_configure, "configure", "file_name", "Reads a Configuration file"},
    {1, code_dconfigure, "dconfigure", "", "Displays the Configuration"},
    {1, code_rules, "rules", "file_name", "Reads a Rules file"},
    {1, code_drules, "drules", "", "Displays the Rules"},
    {1, code_connect, "connect", "com_port [baud]",
     "Connect to Diriduzede at optional baud\n\t\t\t\t(8 bits No Parity 1 Stop)"},
    {1, code_disconnect, "disconnect", "", "Disconnect from the Diriduzede"},
    {1, code_download, "download", "", "Download Configuration and Rules to Diriduzede"},
    {1, code_firmware, "firmware", "com_port file_name", "Update Diriduzede firmware from firmware file"},
    {1, code_exit, "exit", "", "Exits this program (aliases quit, x)"},
    {0, code_exit, "quit", "", "Same as exit"},
    {0, code_exit, "x", "", "Same as exit"},
};

// Besides what this table says, a line fails whose command word is unknown
// or ambiguous, and a command whose argument is missing or refused.
const fail_row fail_table[] = {
    {code_configure, "configure", "the reader's result is not 0"},
    {code_rules, "rules", "the reader's result is not 0"},
    {code_connect, "connect", "not connected at its end, also after \"already Connected\""},
    {code_baud, "baud", "the device did not confirm the new rate"},
    {code_download, "download", "anything but every step done, also a \"no\" and \"not Connected\""},
    {code_firmware, "firmware", "anything but \"succeeded\", also \"will NOT be updated\""},
    {code_help, "help, ?", nullptr},
    {code_angles, "angles", nullptr},
    {code_dconfigure, "dconfigure", nullptr},
    {code_drules, "drules", nullptr},
    {code_disconnect, "disconnect", nullptr},
    {code_exit, "exit, quit, x", nullptr},
};
// Taken from the array's size, so it follows rows added to fail_table without a separate count.
const int fail_rows = static_cast<int>(sizeof fail_table / sizeof fail_table[0]);

int match_command(const char *word)
{
    int matches;
    // The result is a row index into cmd_table, or one of the negative results prefix_none and
    // prefix_ambiguous.
    return prefix_lookup(word, cmd_table, &cmd_row::name, &matches);
}

void print_banner()
{
    print_msg("Diriduzede PC Host Dozozu Utility %s - set-up and firmware tool for the Diriduzede digipeater\n"
              "Free software for radio amateurs; it comes with no warranty of any kind.\n",
              version_text);
}

void help_summary()
{
    // The default rate is looked up once so that it can be bracketed among the valid rates below
    // the baud row.
    int def = default_connect_rate();
    print_msg("\n\t\tCommand Summary:\n%-10s %-20s %s\n", "Command", "Arguments", "Comments");
    for (const cmd_row &row : cmd_table) {
        if (!row.shown)
            continue;
        print_msg("%-10s %-20s %s\n", row.name, row.args, row.comment);
        if (row.code == code_baud) {
            print_msg("%-10s Valid Baud Rates:\t", "");
            // The rates are ints, widened to long to match the %ld format.
            for (int b : device_bauds)
                print_msg(b == def ? "[%ld] " : "%ld ", static_cast<long>(b));
            print_msg("\n\n");
        }
    }
}

int command_code()
{
    words_begin(cmd_line);
    // Commas count as delimiters like blanks and tabs, so "rules,x" still yields "rules" as the
    // command word.
    char *word = next_word(", \t");
    if (word == nullptr)
        return code_none;
    int row = match_command(word);
    if (row == prefix_none)
        print_msg("\a\aError: unknown command: %s\n", shown(word));
    else if (row == prefix_ambiguous)
        print_msg("\a\aError: ambiguous command: %s\n", shown(word));
    // Both failure results are below 0, so one test maps either to code_refused after its message.
    return row < 0 ? code_refused : cmd_table[row].code;
}

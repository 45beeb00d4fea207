#include "shell/commands.h"

#include "dz_version.h"
#include "ground/console.h"
#include "ground/interrupt.h"
#include "ground/state.h"
#include "ground/words.h"
#include "image/conf_image.h"
#include "link/port.h"

#include <cstdio>
#include <cstring>

const char version_text[] = "Version " DZ_VERSION;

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
const int fail_rows = static_cast<int>(sizeof fail_table / sizeof fail_table[0]);

int match_command(const char *word)
{
    int matches;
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
    int def = default_connect_rate();
    print_msg("\n\t\tCommand Summary:\n%-10s %-20s %s\n", "Command", "Arguments", "Comments");
    for (const cmd_row &row : cmd_table) {
        if (!row.shown)
            continue;
        print_msg("%-10s %-20s %s\n", row.name, row.args, row.comment);
        if (row.code == code_baud) {
            print_msg("%-10s Valid Baud Rates:\t", "");
            for (int b : device_bauds)
                print_msg(b == def ? "[%ld] " : "%ld ", static_cast<long>(b));
            print_msg("\n\n");
        }
    }
}

int command_code()
{
    words_begin(cmd_line);
    char *word = next_word(", \t");
    if (word == nullptr)
        return code_none;
    int row = match_command(word);
    if (row == prefix_none)
        print_msg("\a\aError: unknown command: %s\n", word);
    else if (row == prefix_ambiguous)
        print_msg("\a\aError: ambiguous command: %s\n", word);
    return row < 0 ? code_refused : cmd_table[row].code;
}

cmd_result run_command_line()
{
    int code = command_code();
    if (code == code_none)
        return cmd_go_on;
    return code == code_refused ? cmd_failed : dispatch(code);
}

cmd_result take_command_line()
{
    size_t len = std::strlen(cmd_line);
    // A CR before the LF is part of the line end (input saved on Windows).
    if (len >= 2 && cmd_line[len - 2] == '\r' && cmd_line[len - 1] == '\n') {
        cmd_line[len - 2] = '\n';
        cmd_line[--len] = '\0';
    }
    if (cmd_line[0] == '\n')
        return cmd_go_on;
    if (len > 0 && cmd_line[len - 1] == '\n')
        cmd_line[--len] = '\0';

    if (cmd_line[0] == '.')
        std::memcpy(cmd_line, last_cmd, sizeof cmd_line);
    else
        std::memcpy(last_cmd, cmd_line, sizeof last_cmd);
    // The history holds what ran: a "." is stored as the line it repeated.
    console_history_add(cmd_line);
    return run_command_line();
}

int prompt_read_line()
{
    print_msg("Command> ");
    return read_command_line(cmd_line, sizeof cmd_line);
}

int end_interrupted()
{
    close_port(); // nothing to do when none is open
    connected = 0;
    std::fflush(nullptr);
    return interrupt_status();
}

namespace {

// After a command: an interrupt that an operator gave at the prompt's
// command is done with; any other ends the run.
bool interrupt_ends(bool at_prompt)
{
    const bool told = interrupt_reported();
    if (!interrupted())
        return false;
    if (console_interactive && !interrupt_ends_run()) {
        interrupt_clear();
        return false;
    }
    if (!told)
        report_interrupt(at_prompt ? "interrupted at the prompt: no command was running"
                                   : "interrupted: the command had done its work");
    return true;
}

} // namespace

int shell_loop(bool bail)
{
    for (;;) {
        int got = prompt_read_line();
        if (got == console_interrupted) {
            if (interrupt_ends(true))
                return end_interrupted();
            // Ctrl-C drops the line being typed: a fresh prompt on a line of its own.
            console_puts("\n");
            continue;
        }
        if (got == console_end) {
            console_puts("\n");
            return bail ? exit_ok : exit_end_of_input;
        }
        cmd_result result = take_command_line();
        if (interrupt_ends(false))
            return end_interrupted();
        if (result == cmd_end_run)
            return exit_ok;
        if (result == cmd_failed && bail)
            return exit_command_failed;
    }
}

int run_lines(const char *const *lines, int count)
{
    for (int i = 0; i < count; i++) {
        if (interrupt_ends(true))
            return end_interrupted();
        std::snprintf(cmd_line, sizeof cmd_line, "%s\n", lines[i]);
        cmd_result result = take_command_line();
        if (interrupt_ends(false))
            return end_interrupted();
        if (result == cmd_end_run)
            return exit_ok;
        if (result == cmd_failed)
            return exit_command_failed;
    }
    return exit_ok;
}

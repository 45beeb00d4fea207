#include "shell/prompt.h"

#include "ground/console.h"
#include "ground/interrupt.h"
#include "ground/state.h"
#include "link/port.h"
#include "shell/commands.h"

#include <cstdio>
#include <cstring>

cmd_result run_command_line()
{
    int code = command_code();
    if (code == code_none)
        return cmd_go_on;
    if (code == code_refused)
        return cmd_failed;
    cmd_result result = dispatch(code);
    // Keys typed while the device worked run nothing.
    console_device_end();
    return result;
}

cmd_result take_command_line()
{
    if (cmd_line[0] == '\0')
        return cmd_go_on;
    if (cmd_line[0] == '.')
        std::memcpy(cmd_line, last_cmd, sizeof cmd_line);
    else
        std::memcpy(last_cmd, cmd_line, sizeof last_cmd);
    // The history holds what ran: a "." is stored as the line it repeated.
    console_history_add(cmd_line);
    return run_command_line();
}

static_assert(cmd_line_size == 256, "the refusal names the longest line");

const char *command_refusal(int read_result)
{
    return read_result == console_nul_byte ? "a command holds a NUL byte"
                                           : "a command is longer than 255 characters";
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
        // Nothing of a refused line runs; it fails as a refused command does.
        cmd_result result = cmd_failed;
        if (got == console_line)
            result = take_command_line();
        else
            print_msg("\a\aError: %s\n", command_refusal(got));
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
        std::snprintf(cmd_line, sizeof cmd_line, "%s", lines[i]);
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

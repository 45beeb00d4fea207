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

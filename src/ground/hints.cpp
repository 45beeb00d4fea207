/*
 * Prints the lines that explain a fixed message, each only when console_explain is set, all
 * through print_msg. The two loader rules are kept here as text, so the refusal hints quote the
 * same words as other users of them. hint_result holds no meanings itself; it looks a code up in a
 * table the caller passes.
 */
#include "ground/hints.h"

#include "ground/console.h"
#include "ground/shown.h"

#include <cerrno>
#include <cstring>

const char loader_rule_length[] = "a record of more than 128 data bytes";
const char loader_rule_alignment[] = "a data record whose offset is no multiple of 4";

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

} // namespace

void hint_open_failed(const char *name, int error)
{
    if (!console_explain)
        return;
    // EINVAL is what open_input_file sets for a device or a FIFO, so it gets its own wording
    // instead of strerror; an error of 0 prints no reason.
    if (error == EINVAL)
        print_msg("reason: not a regular file; a device or a FIFO is not read\n");
    else if (error != 0)
        print_msg("reason: %s\n", std::strerror(error));
    size_t n = std::strlen(name);
    // An empty name has no first or last character to test.
    if (n == 0)
        return;
    const bool starts = is_blank(name[0]);
    const bool ends = is_blank(name[n - 1]);
    // For " a.hex" only starts is true, giving "begins with a blank".
    if (starts || ends)
        print_msg("the file name \"%s\" %s with a blank; the name is taken as typed, blanks and all\n", shown(name),
                  starts && ends ? "begins and ends" : starts ? "begins" : "ends");
}

void hint_result(int code, const result_meaning *table, int count)
{
    if (!console_explain)
        return;
    // The first row with a matching code wins, so a later duplicate is never shown; a code the
    // table lacks prints nothing.
    for (int i = 0; i < count; i++)
        if (table[i].code == code) {
            print_msg("%d means: %s\n", code, table[i].text);
            return;
        }
}

void hint_nothing_received(long seconds)
{
    if (console_explain)
        print_msg("nothing received in %ld s: check the power, the cable and the port\n", seconds);
}

void hint_old_firmware()
{
    if (console_explain)
        print_msg("update the Diriduzede's firmware with the firmware command, then connect again\n");
}

void hint_no_record_line(unsigned long lines)
{
    // A count of 1 prints "1 line read", any other count prints "N lines read".
    if (console_explain)
        print_msg("no line begins with ':'; %lu line%s read\n", lines, lines == 1 ? "" : "s");
}

void hint_record_too_long()
{
    if (console_explain)
        print_msg("the Diriduzede's loader refuses %s; write the file with shorter records\n",
                  loader_rule_length);
}

void hint_record_misaligned()
{
    if (console_explain)
        print_msg("the Diriduzede's loader refuses %s; write the file with records aligned on 4 bytes\n",
                  loader_rule_alignment);
}

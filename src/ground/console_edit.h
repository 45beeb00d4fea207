#pragma once

// The line editor under the console, one per platform: libedit on Linux,
// none on Windows (its console edits cooked lines itself).

#include "ground/completion_list.h"

#include <string>

enum edit_result {
    edit_line,    // a line, with its newline
    edit_end,     // end of input (Ctrl-D on an empty line)
    edit_dropped, // Ctrl-C: the line is dropped
};

// Starts the editor on the terminal; false when there is none.
bool edit_open();

// Reads a line after prompt; command lines with history and completion.
edit_result edit_read(const char *prompt, bool command, std::string *line);

void edit_history_add(const char *line);
void edit_set_completer(completer_fn completer);

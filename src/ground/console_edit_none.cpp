// No line editor: the console's own (the Windows console edits cooked lines).

#include "ground/console_edit.h"

bool edit_open()
{
    return false;
}

edit_result edit_read(const char *, bool, std::string *)
{
    return edit_end;
}

void edit_history_add(const char *) {}

void edit_set_completer(completer_fn) {}

#include "rules/rules_command.h"

#include "ground/console.h"
#include "ground/state.h"
#include "rules/rules_check.h"
#include "rules/rules_reader.h"

handler_result cmd_rules()
{
    char *name = next_word(",\t");
    if (name == nullptr) {
        print_msg("\a\aError: missing argument: file_name\n");
        return handler_failed;
    }
    if (rules_process(name) != 0) {
        print_msg("\a\aError: Rule processing failed\n");
        return handler_failed;
    }
    // The file read; at a terminal and in the option modes it is looked
    // over as the check does; what it finds does not fail the command.
    if (console_explain)
        rules_check(name);
    return handler_done;
}

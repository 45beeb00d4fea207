#include "config/conf_command.h"

#include "config/conf_check.h"
#include "config/conf_reader.h"
#include "ground/console.h"
#include "ground/state.h"

handler_result cmd_configure()
{
    const char *file_name = next_word(",\t");
    if (file_name == nullptr) {
        print_msg("\a\aError: missing argument: file_name\n");
        return handler_failed;
    }
    if (conf_process(file_name) != 0) {
        print_msg("\a\aError: Configuration processing failed\n");
        return handler_failed;
    }
    // The file read; at a terminal and in the option modes it is looked
    // over as the check does; what it finds does not fail the command.
    if (console_explain)
        conf_check(file_name);
    return handler_done;
}

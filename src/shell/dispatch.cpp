/*
 * Maps each command code to its handler and turns what the handler reports into a cmd_result for
 * the prompt loop. Handlers that return a handler_result go through outcome. Handlers that only
 * display go on. exit ends the run. A code with no case prints an internal error with two bells
 * and fails.
 */
#include "shell/dispatch.h"

#include "angles/angles.h"
#include "config/conf_command.h"
#include "download/download.h"
#include "firmware/firmware.h"
#include "ground/console.h"
#include "image/conf_image.h"
#include "link/connect.h"
#include "rules/rule_table.h"
#include "rules/rules_command.h"
#include "shell/commands.h"

namespace {

// Only handler_done keeps the prompt going as a success; any other handler_result counts as a
// failed command, which -c and --bail act on.
cmd_result outcome(handler_result r) { return r == handler_done ? cmd_go_on : cmd_failed; }

} // namespace

cmd_result dispatch(int code)
{
    switch (code) {
    case code_download:
        return outcome(cmd_download());
    case code_firmware:
        return outcome(cmd_firmware());
    case code_exit:
        return cmd_end_run;
    case code_help:
        help_summary();
        break;
    case code_dconfigure:
        conf_display();
        break;
    case code_drules:
        rules_display();
        break;
    case code_rules:
        return outcome(cmd_rules());
    case code_connect:
        return outcome(cmd_connect());
    case code_baud:
        return outcome(cmd_baud());
    case code_disconnect:
        cmd_disconnect();
        break;
    case code_angles:
        cmd_angles();
        break;
    case code_configure:
        return outcome(cmd_configure());
    default:
        print_msg("\a\aInternal Error: command %d is invalid!\n", code);
        return cmd_failed;
    }
    return cmd_go_on;
}

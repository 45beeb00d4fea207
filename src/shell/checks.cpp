#include "shell/checks.h"

#include "config/conf_image.h"
#include "config/conf_reader.h"
#include "firmware/firmware.h"
#include "ground/console.h"
#include "rules/rules_reader.h"


int run_checks(const cli_check *checks, int count)
{
    conf_reset(); // as at start-up
    int failed = 0;
    for (int i = 0; i < count; i++) {
        const cli_check &c = checks[i];
        switch (c.kind) {
        case check_config:
            if (conf_process(c.file) != 0) {
                print_msg("\a\aError: Configuration processing failed\n");
                failed++;
            }
            break;
        case check_rules:
            if (rules_process(c.file) != 0) {
                print_msg("\a\aError: Rule processing failed\n");
                failed++;
            }
            break;
        case check_firmware: {
            // The firmware command's first step: the whole HEX file verified.
            int total = fw_open_checked(c.file, nullptr);
            if (total > 0)
                print_msg("Firmware file %s: %d records\n", c.file, total);
            else
                failed++;
            break;
        }
        }
    }
    return failed == 0 ? 0 : exit_check_failed;
}

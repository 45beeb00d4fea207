#include "shell/checks.h"

#include "config/conf_check.h"
#include "config/conf_reader.h"
#include "firmware/firmware.h"
#include "firmware/inhex_check.h"
#include "ground/console.h"
#include "image/conf_image.h"
#include "rules/rules_check.h"
#include "rules/rules_reader.h"


int run_checks(const cli_check *checks, int count, bool strict)
{
    conf_reset(); // as at start-up
    int failed = 0;
    int warned = 0;
    for (int i = 0; i < count; i++) {
        const cli_check &c = checks[i];
        // The warnings come only after a reading without error, and after
        // its own messages, which stay those of the command at the prompt.
        int warnings = 0;
        switch (c.kind) {
        case check_config:
            if (conf_process(c.file) != 0) {
                print_msg("\a\aError: Configuration processing failed\n");
                failed++;
            } else {
                warnings = conf_check(c.file);
            }
            break;
        case check_rules:
            if (rules_process(c.file) != 0) {
                print_msg("\a\aError: Rule processing failed\n");
                failed++;
            } else {
                warnings = rules_check(c.file);
            }
            break;
        case check_firmware: {
            // The firmware command's first step: the whole HEX file verified.
            int total = fw_open_checked(c.file, nullptr);
            if (total > 0) {
                print_msg("Firmware file %s: %d records\n", c.file, total);
                warnings = inhex_check(c.file);
            } else {
                failed++;
            }
            break;
        }
        }
        // A file that went away between the reading and its warnings.
        if (warnings < 0)
            failed++;
        else
            warned += warnings;
    }
    if (failed > 0 || (strict && warned > 0))
        return exit_check_failed;
    return 0;
}

#include "config/conf_image.h"
#include "ground/console.h"
#include "shell/commands.h"
#include "shell/options.h"

#include <cstdio>

int main(int argc, char **argv)
{
    // Nothing can be said safely then: no stream is known to lead anywhere.
    if (!console_fill_std_streams())
        return exit_usage;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    cli_options opts;
    if (int status = parse_options(argc, argv, &opts))
        return status;
    if (int status = run_options(&opts); status >= 0)
        return status;
    print_banner();
    conf_reset();
    help_summary();
    std::fputs("\n", stdout);
    return shell_loop();
}

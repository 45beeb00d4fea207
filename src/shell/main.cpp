#include "config/conf_image.h"
#include "ground/console.h"
#include "shell/commands.h"
#ifndef _WIN32
#include "shell/completion.h"
#endif
#include "shell/options.h"

#include <cstdio>

int main(int argc, char **argv)
{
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
#ifndef _WIN32
    if (console_begin_editing())
        console_set_completer(complete_command_line);
#endif
    return shell_loop();
}

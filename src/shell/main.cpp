#include "ground/console.h"
#include "link/trace.h"
#include "shell/commands.h"
#include "shell/options.h"
#include "shell/prompt.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int exit_trace_failed = 2;

// The run's status once standard output is closed: a write to it that failed
// makes a run that would end with 0 end with failed_status instead. A trace
// that failed ends a prompt session with 2.
int finish(int status, int failed_status)
{
    if (trace_write_failed() && status < exit_trace_failed)
        status = exit_trace_failed;
    if (int error = console_write_error()) {
        std::fprintf(stderr, "%s: write error: %s\n", program_name, std::strerror(error));
        if (status == 0)
            status = failed_status;
    }
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    // Nothing can be said safely then: no stream is known to lead anywhere.
    if (!console_fill_std_streams())
        return exit_usage;
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    cli_options opts;
    if (int status = parse_options(argc, argv, &opts))
        return finish(status, exit_usage);
    if (int status = run_options(&opts); status >= 0)
        return finish(status, exit_usage);
    return finish(run_session(&opts), exit_end_of_input);
}

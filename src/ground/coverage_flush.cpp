// Coverage builds only: a process ended by a signal that it leaves to the
// default action writes its counts first, then ends by that signal.

#include "ground/coverage.h"

#include <csignal>
#include <signal.h>

namespace {

void dump_and_end(int sig)
{
    coverage_dump();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGABRT};

__attribute__((constructor)) void catch_ending_signals()
{
    for (int sig : ending_signals)
        if (struct sigaction old{}; sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
            std::signal(sig, dump_and_end);
}

} // namespace

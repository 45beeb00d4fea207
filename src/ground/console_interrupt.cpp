// What an interrupt stopped, said where the one who gave it looks.

#include "ground/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

bool reported; // report_interrupt spoke since interrupt_reported() last looked

} // namespace

bool interrupt_reported()
{
    bool r = reported;
    reported = false;
    return r;
}

void report_interrupt(const char *fmt, ...)
{
    console_end_line();
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text - 1, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    n = n < static_cast<int>(sizeof text) - 2 ? n : static_cast<int>(sizeof text) - 2;
    text[n++] = '\n';
    text[n] = '\0';
    reported = true;
    if (console_interactive)
        print_msg("%s", text);
    else
        std::fputs(text, stderr);
}

#include "ground/warnings.h"

#include "ground/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

const char *warn_file = "";
int warn_count;

} // namespace

void warn_begin(const char *file_name)
{
    warn_file = file_name;
    warn_count = 0;
}

void warn_at(long line, const char *fmt, ...)
{
    char text[768];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    print_msg("%s:%ld: warning: %s\n", warn_file, line, text);
    warn_count++;
}

int warn_end()
{
    if (warn_count > 0)
        print_msg("%s: %d warning%s\n", warn_file, warn_count, warn_count == 1 ? "" : "s");
    return warn_count;
}

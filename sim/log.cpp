// The event log: one line an event, seconds since the start to the
// millisecond, then what happened.

#include "core.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

FILE *log_file;
const std::chrono::steady_clock::time_point start_time = std::chrono::steady_clock::now();

} // namespace

// Seconds since start_time as a fraction, so 1.5 ms after start gives 0.0015.
double sim_log_seconds(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(t - start_time).count();
}

void sim_log(const char *fmt, ...)
{
    // With no log open, formatting is skipped as well as the write.
    if (log_file == nullptr)
        return;
    // A message longer than 2047 characters is cut short by vsnprintf.
    char text[2048];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    double t = sim_log_seconds(std::chrono::steady_clock::now());
    // Nine columns with three decimals: 12.3456 s prints as "   12.346", so the times line up.
    std::fprintf(log_file, "%9.3f %s\n", t, text);
    // Flushed line by line, so the log is up to date even if the process is killed.
    std::fflush(log_file);
}

void sim_log_bytes(const char *what, const void *bytes, int count)
{
    if (log_file == nullptr)
        return;
    char text[1400];
    int n = 0;
    const auto *b = static_cast<const unsigned char *>(bytes);
    int shown = 0;
    // The 8 spare bytes leave room for the longest escape, four characters for \x and two hex
    // digits, plus the terminator. Bytes that no longer fit are counted but not shown, and the
    // line ends in "...". For example, the three bytes 'A', CR, 0x01 show as A\r\x01.
    for (; shown < count && n < static_cast<int>(sizeof text) - 8; shown++) {
        unsigned char c = b[shown];
        if (c == '\r')
            n += std::snprintf(text + n, sizeof text - n, "\\r");
        else if (c == '\n')
            n += std::snprintf(text + n, sizeof text - n, "\\n");
        else if (c == '\\' || c == '"')
            n += std::snprintf(text + n, sizeof text - n, "\\%c", c);
        else if (c >= 0x20 && c < 0x7f)
            text[n++] = static_cast<char>(c);
        else
            n += std::snprintf(text + n, sizeof text - n, "\\x%02x", c);
    }
    text[n] = '\0';
    sim_log("%s (%d byte%s): \"%s\"%s", what, count, count == 1 ? "" : "s", text,
            shown < count ? "..." : "");
}

bool log_open()
{
    if (core_opts.log == nullptr) {
        // With --com and no --log, log_file stays null and nothing is logged; standalone, the log
        // goes to standard error.
        log_file = core_opts.com ? nullptr : stderr;
        return true;
    }
    if (std::strcmp(core_opts.log, "-") == 0) {
        log_file = stderr;
        return true;
    }
    // "w" empties an existing file on each run.
    log_file = std::fopen(core_opts.log, "w");
    if (log_file == nullptr) {
        std::fprintf(stderr, "diriduzede-sim: cannot write the log %s: %s\n", core_opts.log,
                     std::strerror(errno));
        return false;
    }
    return true;
}

#include "link/trace.h"

#include "ground/console.h"
#include "ground/interrupt.h"
#include "ground/output_file.h"
#include "ground/lines.h"
#include "ground/shown.h"
#include "link/hexdump.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstring>

std::FILE *trace_file;

namespace {

using trace_clock = std::chrono::steady_clock;
trace_clock::time_point trace_start;
char trace_path[4096];
bool write_failed;

double trace_seconds()
{
    return std::chrono::duration<double>(trace_clock::now() - trace_start).count();
}

constexpr int row_bytes = 16;

// Whole events on disk, so a trace of a run that was killed ends where it
// did. A trace that cannot be written (a full disk, a FIFO whose reader has
// gone) is told once and given up; the session goes on without it.
void trace_flush()
{
    bool bad = std::ferror(trace_file) != 0;
    int error = errno;
    if (std::fflush(trace_file) != 0) {
        bad = true;
        error = errno;
    }
    if (!bad)
        return;
    std::fprintf(stderr, "%s: cannot write the trace %s: %s; tracing stopped\n", program_name,
                 shown(trace_path), std::strerror(error));
    std::fclose(trace_file);
    trace_file = nullptr;
    write_failed = true;
}

} // namespace

int trace_open(const char *path)
{
    trace_close();
    std::FILE *f = nullptr;
    switch (open_output_file(path, &f)) {
    case output_opened: break;
    case output_busy: return trace_busy;
    case output_symlink: return trace_symlink;
    case output_not_file: return trace_not_file;
    default: return trace_cannot_write;
    }
    std::snprintf(trace_path, sizeof trace_path, "%s", path);
    trace_file = f;
    trace_start = trace_clock::now();
    return trace_opened;
}

bool trace_write_failed()
{
    return write_failed;
}

void trace_close()
{
    pipe_signal_mute();
    if (trace_file != nullptr)
        std::fclose(trace_file);
    trace_file = nullptr;
    pipe_signal_unmute();
}

void trace_event(const char *fmt, ...)
{
    if (trace_file == nullptr)
        return;
    pipe_signal_mute();
    std::fprintf(trace_file, "%9.3f ", trace_seconds());
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(trace_file, fmt, ap);
    va_end(ap);
    std::fputc('\n', trace_file);
    trace_flush();
    pipe_signal_unmute();
}

void trace_bytes(const char *name, const char *direction, const void *bytes, int count)
{
    if (trace_file == nullptr || bytes == nullptr)
        return;
    const double t = trace_seconds();
    const auto *b = static_cast<const unsigned char *>(bytes);
    pipe_signal_mute();
    for (int row = 0; row < count; row += row_bytes) {
        const int n = count - row < row_bytes ? count - row : row_bytes;
        char hex[row_bytes * 3];
        char text[row_bytes];
        hex_columns(hex, b + row, n, false);
        const int shown = text_column(text, b + row, n);
        // The last column's blank gives way to the two before the text.
        std::fprintf(trace_file, "%9.3f %s %-5s %04x: %.*s  %.*s\n", t, name, direction, row, row_bytes * 3 - 1, hex,
                     shown, text);
    }
    trace_flush();
    pipe_signal_unmute();
}

// Printing: print_msg and the console's other writes, the failed writes to
// standard output, the line left open and the first error kept for the checks.

#include "ground/console.h"
#include "ground/console_print.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

const char program_name[] = "diriduzede";

bool console_plain;
bool console_interactive;
bool console_assume_yes;
bool console_explain;

namespace {

// The reason of the first write to standard output that failed, 0 while none did.
int write_errno;

// What the console shows after its last newline, kept once line editing
// began: the prompt or question an edited line is read after.
bool keeping_open_line;
std::string open_line;

void note_output(const char *text, size_t n)
{
    const char *end = text + n;
    const char *last = text;
    for (const char *p = text; p < end; p++)
        if (*p == '\n')
            last = p + 1;
    if (last != text)
        open_line.clear();
    for (const char *p = last; p < end; p++)
        if (static_cast<unsigned char>(*p) >= 0x20 && open_line.size() < 200)
            open_line += *p;
}

// The first error message since console_first_error last looked.
bool keeping_errors;
std::string first_error;

void keep_error(const char *text, int n)
{
    int i = 0;
    while (i < n && (text[i] == '\n' || text[i] == '\a'))
        i++;
    static constexpr char error[] = "Error: ";
    static constexpr char internal[] = "Internal Error: ";
    if (n - i >= static_cast<int>(sizeof error - 1) && std::strncmp(text + i, error, sizeof error - 1) == 0)
        i += static_cast<int>(sizeof error - 1);
    else if (n - i < static_cast<int>(sizeof internal - 1) || std::strncmp(text + i, internal, sizeof internal - 1) != 0)
        return;
    int end = i;
    while (end < n && text[end] != '\n')
        end++;
    first_error.assign(text + i, static_cast<size_t>(end - i));
}

bool mid_line; // the last text print_msg wrote did not end a line

int write_text(char *text, int n)
{
    if (keeping_errors && first_error.empty())
        keep_error(text, n);
    if (console_plain) {
        int kept = 0;
        for (int i = 0; i < n; i++)
            if (text[i] != '\a')
                text[kept++] = text[i];
        n = kept;
    }
    if (n > 0)
        mid_line = text[n - 1] != '\n';
    if (keeping_open_line)
        note_output(text, static_cast<size_t>(n));
    size_t written = std::fwrite(text, 1, static_cast<size_t>(n), stdout);
    if (written < static_cast<size_t>(n))
        console_note_write();
    return static_cast<int>(written);
}

} // namespace

void console_keep_open_line()
{
    keeping_open_line = true;
}

std::string console_take_open_line()
{
    std::string taken = open_line;
    open_line.clear();
    return taken;
}

void console_note_write()
{
    if (write_errno == 0 && std::ferror(stdout))
        write_errno = errno != 0 ? errno : EIO;
}

int console_puts(const char *text)
{
    int r = std::fputs(text, stdout);
    if (r == EOF)
        console_note_write();
    return r;
}

int console_write_error()
{
    console_note_write();
    if (std::fclose(stdout) != 0 && write_errno == 0)
        write_errno = errno != 0 ? errno : EIO;
    return write_errno;
}

int print_msg(const char *fmt, ...)
{
    char small[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0)
        return n;
    if (static_cast<size_t>(n) < sizeof small)
        return write_text(small, n);

    // Rare long text: format again into a buffer that fits, still one write.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    return write_text(big.data(), n);
}

void console_end_line()
{
    if (mid_line)
        print_msg("\n");
}

void console_keep_errors(bool on)
{
    keeping_errors = on;
    first_error.clear();
}

const char *console_first_error()
{
    static std::string taken;
    taken.swap(first_error);
    first_error.clear();
    return taken.c_str();
}

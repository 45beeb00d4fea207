/*
 * Sends the utility's messages to standard output and reads answers from standard input, keeping
 * the errno of the first failed write. console_write_error closes stdout at the end of the run and
 * reports that reason.
 */
#include "ground/console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

const char program_name[] = "diriduzede";

namespace {

// The reason of the first write to standard output that failed, 0 while none did.
int write_errno;

} // namespace

void console_note_write()
{
    // Only the first failure is kept; EIO is recorded when the stream failed without setting
    // errno.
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
    // Closing flushes what stdout still buffers, so a write that fails only now is caught too.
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
    // vsnprintf returns the full length even when truncated: text of 1500 characters does not fit
    // in 1024, so it is formatted again below.
    if (static_cast<size_t>(n) < sizeof small) {
        size_t written = std::fwrite(small, 1, static_cast<size_t>(n), stdout);
        if (written < static_cast<size_t>(n))
            console_note_write();
        return static_cast<int>(written);
    }

    // Rare long text: format again into a buffer that fits, still one write.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    size_t written = std::fwrite(big.data(), 1, static_cast<size_t>(n), stdout);
    if (written < static_cast<size_t>(n))
        console_note_write();
    return static_cast<int>(written);
}

bool read_console_line(char *buf, int size)
{
    if (std::fgets(buf, size, stdin) == nullptr)
        return false;
    // No newline means the line outran buf or input ended without one: the rest up to the line end
    // is read and dropped, so it is not taken as the next answer.
    if (std::strchr(buf, '\n') == nullptr) {
        int c;
        do
            c = std::getchar();
        while (c != '\n' && c != EOF);
    }
    return true;
}

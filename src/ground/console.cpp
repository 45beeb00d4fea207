#include "ground/console.h"

#include "ground/interrupt.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

bool console_plain;
bool console_interactive;
bool console_assume_yes;

namespace {

bool mid_line; // the last text print_msg wrote did not end a line
bool reported; // report_interrupt spoke since interrupt_reported() last looked

int write_text(char *text, int n)
{
    if (console_plain) {
        int kept = 0;
        for (int i = 0; i < n; i++)
            if (text[i] != '\a')
                text[kept++] = text[i];
        n = kept;
    }
    if (n > 0)
        mid_line = text[n - 1] != '\n';
    return static_cast<int>(std::fwrite(text, 1, static_cast<size_t>(n), stdout));
}

// Waits until standard input has something to read, or an interrupt comes.
// Where that cannot be known, the read itself waits (and a signal ends it).
void wait_for_input()
{
#if defined(__GLIBC__)
    // Bytes already in the stream's buffer need no wait.
    if (stdin->_IO_read_ptr < stdin->_IO_read_end)
        return;
    int fd = fileno(stdin);
    if (fd < 0)
        return;
    pollfd p{fd, POLLIN, 0};
    interrupt_poll(&p, 1, -1);
#elif defined(_WIN32) && !defined(_UCRT)
    // A pipe's read ends on nothing but data or its end: look in slices.
    if (stdin->_cnt > 0)
        return;
    HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
    if (GetFileType(h) != FILE_TYPE_PIPE)
        return;
    DWORD ready = 0;
    while (PeekNamedPipe(h, nullptr, 0, nullptr, &ready, nullptr) && ready == 0 && !interrupted())
        Sleep(50);
#endif
}

} // namespace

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

int console_gets(char *buf, int size)
{
    for (;;) {
        if (interrupted())
            return console_interrupted;
        wait_for_input();
        if (interrupted())
            return console_interrupted;
        errno = 0;
#ifdef _WIN32
        interrupt_console_wait(true);
        char *got = std::fgets(buf, size, stdin);
        interrupt_console_wait(false);
#else
        char *got = std::fgets(buf, size, stdin);
#endif
        if (got != nullptr)
            return console_line;
#ifdef _WIN32
        // Ctrl-C ends the console's read (or a cancelled pipe read) before
        // its handler has run: give the handler the moment it needs.
        DWORD mode;
        if (std::ferror(stdin) || GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode))
            interrupt_sleep(100);
#endif
        if (interrupted() || (std::ferror(stdin) && errno == EINTR)) {
            std::clearerr(stdin);
            continue;
        }
        return console_end;
    }
}

int read_console_line(char *buf, int size)
{
    int got = console_gets(buf, size);
    if (got != console_line)
        return got;
    if (std::strchr(buf, '\n') == nullptr) {
        int c;
        do
            c = std::getchar();
        while (c != '\n' && c != EOF);
    }
    return console_line;
}

int console_answer(char *buf, int size, const char *answer)
{
    if (!console_assume_yes)
        return read_console_line(buf, size);
    print_msg("%s\n", answer);
    std::snprintf(buf, static_cast<size_t>(size), "%s\n", answer);
    return console_line;
}

bool interrupt_reported()
{
    bool r = reported;
    reported = false;
    return r;
}

void console_end_line()
{
    if (mid_line)
        print_msg("\n");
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

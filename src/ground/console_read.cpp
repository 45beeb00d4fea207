// Reading the console: command lines and answers, whole lines or none,
// edited on a terminal, and the waits for them that an interrupt ends.

#include "ground/console.h"

#include "ground/console_edit.h"
#include "ground/console_print.h"
#include "ground/interrupt.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

namespace {

bool editing;

// The rest of the last edited line, handed out as fgets would hand it out.
std::string pending;
size_t pending_pos;
bool input_ended; // the end of input stays the end, as on a stream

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

// fgets over the edited lines.
int edited_gets(char *buf, int size, bool command)
{
    if (size < 2)
        return console_end;
    if (pending_pos >= pending.size()) {
        if (input_ended)
            return console_end;
        std::string prompt = console_take_open_line();
        pending.clear();
        pending_pos = 0;
        console_keys_before_read();
        edit_result got = edit_read(prompt.c_str(), command, &pending);
        console_keys_after_read();
        switch (got) {
        case edit_end:
            // A signal ends the editor's read too; that is no end of input.
            if (interrupted())
                return console_interrupted;
            input_ended = true;
            return console_end;
        case edit_dropped:
            pending.assign(1, '\n');
            break;
        case edit_line:
            if (pending.empty() || pending.back() != '\n')
                pending += '\n';
            break;
        }
    }
    int n = 0;
    while (n < size - 1 && pending_pos < pending.size()) {
        char c = pending[pending_pos++];
        buf[n++] = c;
        if (c == '\n')
            break;
    }
    buf[n] = '\0';
    return console_line;
}

} // namespace

int console_gets(char *buf, int size)
{
    if (editing) {
        int got = edited_gets(buf, size, false);
        if (got == console_line && std::strchr(buf, '\n') == nullptr)
            pending_pos = pending.size(); // an edited line always ends in its newline
        return got;
    }
    for (;;) {
        if (interrupted())
            return console_interrupted;
        console_keys_before_read();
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
        console_keys_after_read();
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

namespace {

// One piece of a line as fgets gives it, and its length: NUL bytes among the
// characters count too. The buffer is filled with line feeds first, so the
// first one found is either the piece's own (a NUL right after it) or the
// first filler after the terminating NUL.
int read_piece(char *buf, int size, bool command, int *length)
{
    std::memset(buf, '\n', static_cast<size_t>(size));
    int got = editing ? edited_gets(buf, size, command) : console_gets(buf, size);
    if (got != console_line)
        return got;
    const char *end = buf + size;
    const char *p = static_cast<const char *>(std::memchr(buf, '\n', static_cast<size_t>(size)));
    if (p == nullptr)
        *length = size - 1;
    else if (p + 1 < end && p[1] == '\0')
        *length = static_cast<int>(p - buf) + 1;
    else
        *length = static_cast<int>(p - buf) - 1;
    return console_line;
}

// A whole line into buf, without its line end (LF, or CR LF). What does not
// fit is read up to the line feed and dropped with the rest, so no part of a
// refused line is ever taken for the next one.
int read_whole_line(char *buf, int size, bool command)
{
    int n = 0;
    int got = read_piece(buf, size, command, &n);
    if (got != console_line)
        return got;
    bool too_long = false;
    if (n > 0 && buf[n - 1] == '\n') {
        buf[--n] = '\0';
        if (n > 0 && buf[n - 1] == '\r')
            buf[--n] = '\0';
    } else if (n == size - 1) {
        // The line goes on past the buffer: only its line end may follow.
        char rest[64];
        bool cr_before = buf[n - 1] == '\r';
        int extra = 0; // characters after the buffer, the line feed not counted
        for (;;) {
            int m = 0;
            got = read_piece(rest, sizeof rest, command, &m);
            if (got == console_interrupted)
                return got;
            if (got == console_end)
                break;
            bool ended = m > 0 && rest[m - 1] == '\n';
            int chars = ended ? m - 1 : m;
            if (chars > 0)
                cr_before = rest[chars - 1] == '\r';
            extra += chars;
            if (ended)
                break;
        }
        if (extra == 1 && cr_before)
            extra = 0; // a CR LF right after the buffer
        else if (extra == 0 && cr_before)
            buf[--n] = '\0'; // the buffer's last character is the CR of a CR LF
        too_long = extra > 0;
    }
    // Otherwise the input ended without a line feed: the line is what came.
    if (too_long)
        return console_too_long;
    if (std::memchr(buf, '\0', static_cast<size_t>(n)) != nullptr)
        return console_nul_byte;
    return console_line;
}

} // namespace

int read_console_line(char *buf, int size)
{
    return read_whole_line(buf, size, false);
}

void console_answer_refused(int result, int size)
{
    if (result == console_too_long)
        print_msg("\a\aError: the answer is longer than %d characters\n", size - 1);
    else if (result == console_nul_byte)
        print_msg("\a\aError: the answer holds a NUL byte\n");
}

int console_answer(char *buf, int size, const char *answer)
{
    if (!console_assume_yes)
        return read_console_line(buf, size);
    print_msg("%s\n", answer);
    std::snprintf(buf, static_cast<size_t>(size), "%s", answer);
    return console_line;
}

int read_command_line(char *buf, int size)
{
    return read_whole_line(buf, size, true);
}

bool console_begin_editing()
{
    if (!editing && edit_open()) {
        editing = true;
        console_keep_open_line();
    }
    return editing;
}

bool console_editing()
{
    return editing;
}

void console_history_add(const char *line)
{
    if (!editing)
        return;
    // A line of blanks is no command worth walking back to.
    if (line[std::strspn(line, " \t,\r\n")] == '\0')
        return;
    edit_history_add(line);
}

void console_set_completer(completer_fn completer)
{
    edit_set_completer(completer);
}

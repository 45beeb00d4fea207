#include "ground/console.h"

#include "ground/console_edit.h"
#include "ground/words.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool editing;

// What the console shows after its last newline: the prompt or question an
// edited line is read after.
std::string open_line;

// The rest of the last edited line, handed out as fgets would hand it out.
std::string pending;
size_t pending_pos;
bool input_ended; // the end of input stays the end, as on a stream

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

int write_out(const char *text, size_t n)
{
    if (editing)
        note_output(text, n);
    return static_cast<int>(std::fwrite(text, 1, n, stdout));
}

// fgets over the edited lines.
bool edited_gets(char *buf, int size, bool command)
{
    if (size < 2)
        return false;
    if (pending_pos >= pending.size()) {
        if (input_ended)
            return false;
        std::string prompt = open_line;
        open_line.clear();
        pending.clear();
        pending_pos = 0;
        switch (edit_read(prompt.c_str(), command, &pending)) {
        case edit_end:
            input_ended = true;
            return false;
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
    return true;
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
        return write_out(small, static_cast<size_t>(n));

    // Rare long text: format again into a buffer that fits, still one write.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    va_start(ap, fmt);
    std::vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    return write_out(big.data(), static_cast<size_t>(n));
}

bool read_console_line(char *buf, int size)
{
    if (editing) {
        if (!edited_gets(buf, size, false))
            return false;
        if (std::strchr(buf, '\n') == nullptr)
            pending_pos = pending.size(); // an edited line always ends in its newline
        return true;
    }
    if (std::fgets(buf, size, stdin) == nullptr)
        return false;
    if (std::strchr(buf, '\n') == nullptr) {
        int c;
        do
            c = std::getchar();
        while (c != '\n' && c != EOF);
    }
    return true;
}

bool read_command_line(char *buf, int size)
{
    if (editing)
        return edited_gets(buf, size, true);
    return std::fgets(buf, size, stdin) != nullptr;
}

bool console_begin_editing()
{
    if (!editing && edit_open())
        editing = true;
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

bool completion_add(completion_list *list, const char *word)
{
    if (list->count >= completion_max || std::strlen(word) >= completion_size)
        return false;
    std::memcpy(list->words[list->count++], word, std::strlen(word) + 1);
    return true;
}

int completion_common(const completion_list *list, char *out, int size)
{
    int n = 0;
    if (list->count > 0) {
        const char *first = list->words[0];
        for (; first[n] != '\0' && n < size - 1; n++) {
            bool shared = true;
            for (int i = 1; i < list->count && shared; i++) {
                char c = list->words[i][n];
                shared = list->fold_case ? ascii_lower(c) == ascii_lower(first[n]) : c == first[n];
            }
            if (!shared)
                break;
        }
        std::memcpy(out, first, static_cast<size_t>(n));
    }
    if (size > 0)
        out[n] = '\0';
    return n;
}

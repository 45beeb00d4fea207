#include "ground/lines.h"

#include "ground/console.h"
#include "ground/hints.h"
#include "ground/shown.h"
#include "ground/words.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

char line_buf[line_size];
char line_copy[line_size];
int line_comment_at = no_comment;

namespace {

std::vector<char> held;
size_t held_at;  // the next byte to give
bool held_cut;   // a failure ends the held bytes
int held_error;  // its errno
bool held_met;   // the reading asked for a byte past the end

word_cursor line_words;

void hold_nothing()
{
    held.clear();
    held_at = 0;
    held_cut = false;
    held_error = 0;
    held_met = false;
}

} // namespace

bool hold_file(const char *name, const char *mode)
{
    std::FILE *file = open_input_file(name, mode);
    if (file == nullptr) {
        int error = errno;
        hold_nothing();
        print_msg("\a\aError: cannot open %s\n", shown(name));
        hint_open_failed(name, error);
        return false;
    }
    hold_stream(file);
    std::fclose(file);
    return true;
}

void hold_stream(std::FILE *file)
{
    constexpr size_t chunk = size_t{64} << 10;
    hold_nothing();
    for (;;) {
        // One byte past the limit tells a file that goes on beyond it.
        size_t have = held.size();
        size_t room = std::min(chunk, held_file_max + 1 - have);
        held.resize(have + room);
        size_t got = std::fread(held.data() + have, 1, room, file);
        held.resize(have + got);
        if (held.size() > held_file_max) {
            held.resize(held_file_max);
            held_cut = true;
            held_error = EFBIG;
            return;
        }
        if (got < room) {
            if (std::ferror(file)) {
                held_error = errno;
                held_cut = true;
            }
            return;
        }
    }
}

void held_rewind()
{
    held_at = 0;
    held_met = false;
}

int held_char()
{
    if (held_at < held.size())
        return static_cast<unsigned char>(held[held_at++]);
    held_met = true;
    return EOF;
}

void held_unget()
{
    if (held_at > 0)
        held_at--;
}

bool held_failed()
{
    // As a stream: the failure shows once a reading goes past the last byte.
    if (!held_cut || !held_met)
        return false;
    errno = held_error;
    return true;
}

void line_read_begin() { held_rewind(); }

// When a piece fills the buffer its line end is taken with it, so a line of
// exactly 255 characters is one line and the line numbers after it stay right.
int line_read()
{
    const int max = line_size - 1;
    int n = 0;
    bool ended = false;
    bool cr_taken = false; // the CR of a CR LF met after a full piece
    while (n < max) {
        int c = held_char();
        if (c == EOF)
            break;
        if (c == '\n') {
            ended = true;
            break;
        }
        line_buf[n++] = static_cast<char>(c);
    }
    if (!ended && n == max) {
        int c = held_char();
        if (c == '\n') {
            ended = true;
        } else if (c == '\r') {
            int d = held_char();
            if (d == '\n') {
                ended = true;
                cr_taken = true;
            } else {
                if (d != EOF)
                    held_unget();
                held_unget();
            }
        } else if (c != EOF) {
            held_unget();
        }
    }
    if (held_failed())
        return line_read_error;
    if (n == 0 && !ended)
        return line_end_of_file;
    if (ended && !cr_taken && n > 0 && line_buf[n - 1] == '\r')
        n--;
    line_buf[n] = '\0';
    std::memcpy(line_copy, line_buf, static_cast<size_t>(n) + 1);
    return n;
}

line_fault line_fault_of(int length, int *shown)
{
    if (std::memchr(line_buf, '\0', static_cast<size_t>(length)) != nullptr)
        return line_nul_byte;
    const void *cr = std::memchr(line_buf, '\r', static_cast<size_t>(length));
    if (cr == nullptr)
        return line_sound;
    *shown = static_cast<int>(static_cast<const char *>(cr) - line_buf);
    return line_stray_cr;
}

void line_words_begin()
{
    const char *comment = std::strpbrk(line_buf, "#/;");
    line_comment_at = comment != nullptr ? static_cast<int>(comment - line_buf) : no_comment;
    line_words.pos = line_buf;
}

char *line_word(const char *delimiters) { return split_word(line_words, delimiters); }

void line_words_rest(char *rest)
{
    // From where the next line_word() starts looking.
    int at = static_cast<int>(line_words.pos - line_buf);
    int end = line_comment_at == no_comment ? static_cast<int>(std::strlen(line_copy)) : line_comment_at;
    while (at < end && std::strchr(" \t,", line_copy[at]) != nullptr)
        at++;
    while (end > at && std::strchr(" \t,", line_copy[end - 1]) != nullptr)
        end--;
    int n = at < end ? end - at : 0;
    std::memcpy(rest, line_copy + at, static_cast<size_t>(n));
    rest[n] = '\0';
}

bool line_comment_in_word(int *start, int *length)
{
    const char *separators = " \t,";
    int at = line_comment_at;
    if (at == no_comment || at == 0 || std::strchr(separators, line_copy[at - 1]) != nullptr)
        return false;
    int first = at;
    while (first > 0 && std::strchr(separators, line_copy[first - 1]) == nullptr)
        first--;
    int end = at;
    while (line_copy[end] != '\0' && std::strchr(separators, line_copy[end]) == nullptr)
        end++;
    *start = first;
    *length = end - first;
    return true;
}

bool after_comment(const char *word) { return line_comment_at != no_comment && word - line_buf > line_comment_at; }

#include "ground/lines.h"

#include "ground/words.h"

#include <cstring>

char line_buf[line_size];
char line_copy[line_size];
int line_comment_at = no_comment;

namespace {

// Characters read ahead and given back, for the reading under way.
int held[2];
int held_count;

word_cursor line_words;

int get_char(std::FILE *file) { return held_count > 0 ? held[--held_count] : std::getc(file); }

void unget_char(int c)
{
    if (c != EOF)
        held[held_count++] = c;
}

} // namespace

void line_read_begin() { held_count = 0; }

// When a piece fills the buffer its line end is taken with it, so a line of
// exactly 255 characters is one line and the line numbers after it stay right.
int line_read(std::FILE *file)
{
    const int max = line_size - 1;
    int n = 0;
    bool ended = false;
    bool cr_taken = false; // the CR of a CR LF met after a full piece
    while (n < max) {
        int c = get_char(file);
        if (c == EOF)
            break;
        if (c == '\n') {
            ended = true;
            break;
        }
        line_buf[n++] = static_cast<char>(c);
    }
    if (!ended && n == max) {
        int c = get_char(file);
        if (c == '\n') {
            ended = true;
        } else if (c == '\r') {
            int d = get_char(file);
            if (d == '\n') {
                ended = true;
                cr_taken = true;
            } else {
                unget_char(d);
                unget_char(c);
            }
        } else {
            unget_char(c);
        }
    }
    if (std::ferror(file))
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

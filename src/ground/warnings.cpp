/*
 * Reports warnings for one file at a time. warn_begin() names the file and zeroes the count,
 * warn_at() prints and counts each warning, and warn_end() prints the total. The two line checks
 * read the cursor and comment offset that the line reader's word calls left behind, so they run
 * after the line's words are taken.
 */
#include "ground/warnings.h"

#include "ground/console.h"
#include "ground/lines.h"
#include "ground/shown.h"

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
    // vsnprintf cuts longer text at 767 characters, and shown() then escapes any control bytes in
    // it.
    char text[768];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    print_msg("%s:%ld: warning: %s\n", shown(warn_file), line, shown(text));
    warn_count++;
}

void warn_ignored_words(long line, const char *what)
{
    char rest[line_size];
    line_words_rest(rest);
    if (rest[0] != '\0')
        warn_at(line, "words after the %s are ignored: \"%s\"", what, rest);
}

// "call N0CALL/P": the call sign is N0CALL.
void warn_comment_in_word(long line)
{
    int start, length;
    // Example: in "call N0CALL/P" the comment starts at '/'. The word found spans "N0CALL/P", 8
    // characters, and the message names '/' as the cut.
    if (line_comment_in_word(&start, &length))
        warn_at(line, "\"%.*s\" is cut at \"%c\", where a comment begins; put a blank before a comment", length,
                line_copy + start, line_copy[line_comment_at]);
}

int warn_end()
{
    if (warn_count > 0)
        print_msg("%s: %d warning%s\n", shown(warn_file), warn_count, warn_count == 1 ? "" : "s");
    return warn_count;
}

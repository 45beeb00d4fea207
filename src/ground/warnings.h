#pragma once

// Warnings of the file checks: lines that read without error but hardly say
// what their writer meant. One line each, "FILE:LINE: warning: TEXT", in the
// form editors and CI jump to, and a count of them at the end.

// Starts the warnings of one file.
void warn_begin(const char *file_name);

// One warning on a line of the file begun.
void warn_at(long line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// The two warnings every line of the station files may earn, on the line in
// line_buf as the reader left it: words after the last one the reader took
// (what names that one), and a comment that begins inside a word.
void warn_ignored_words(long line, const char *what);
void warn_comment_in_word(long line);

// Ends the file: "FILE: N warnings" when there were any. Returns their count.
int warn_end();

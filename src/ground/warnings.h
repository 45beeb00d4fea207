#pragma once

// Warnings of the file checks: lines that read without error but hardly say
// what their writer meant. One line each, "FILE:LINE: warning: TEXT", in the
// form editors and CI jump to, and a count of them at the end.

// Starts the warnings of one file.
void warn_begin(const char *file_name);

// One warning on a line of the file begun.
void warn_at(long line, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// Ends the file: "FILE: N warnings" when there were any. Returns their count.
int warn_end();

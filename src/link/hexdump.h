#pragma once

#include <cstdio>

// One row of up to 16 bytes: the hex columns, each "xx " and blank for the
// bytes short of 16, two blanks more after the eighth with mid_gap; then the
// text column, '.' for what does not print. Both return the characters
// written, without a terminator: out needs 50 and 16.
int hex_columns(char *out, const unsigned char *bytes, int count, bool mid_gap);
int text_column(char *out, const unsigned char *bytes, int count);

// Dumps length bytes of buf to stream in rows of 16 with hex and text
// columns, the column header every rows_per_header rows (0: never).
// flags bit 0: short title with name; bit 1 (without bit 0): length only;
// other non-zero flags: no title.
void hexdump(FILE *stream, int flags, const char *name, const void *buf, int length,
             int rows_per_header);

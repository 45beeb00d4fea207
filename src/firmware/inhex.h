#pragma once

#include "ground/lines.h"

#include <cstdint>
#include <cstdio>

// Intel HEX firmware files: record lines ":LLOOOOTT<data>CC", at most 128
// data bytes, data records on 4-byte-aligned offsets.

constexpr int fw_line_size = 512; // one read takes at most 511 characters

// Reads the next line of at most 511 characters (a longer line comes in pieces)
// into line, without its line end: one LF, with a CR before it, is removed.
// Returns the line's length, line_end_of_file or line_read_error.
int fw_read_line(FILE *file, char line[fw_line_size]);

// The same on the held file (ground/lines.h), from where its reading stands.
int fw_held_line(char line[fw_line_size]);

// Value of a hexadecimal field at most width characters wide.
int hex_field(const char *text, int width);

// Sum modulo 256 of the two-character fields of text (the line after ':').
uint8_t inhex_sum(const char *text);

// What the verifier finds: a line's verdict, and the failures of a file.
enum hex_result {
    hex_record = 1,         // a sound record line
    hex_no_record = 0,      // a line without the colon: passed over
    hex_no_file = -1,
    hex_bad_checksum = -2,
    hex_bad_type = -3,
    hex_bad_length = -4,
    hex_too_long = -5,      // more than 128 data bytes
    hex_misaligned = -6,    // a data record's offset not a multiple of 4
    hex_empty = -7,         // no record line at all
    hex_read_failed = -8,
    hex_nul_byte = -9,
};

// The tests of one line as fw_read_line gave it (len bytes): hex_record,
// hex_no_record, or the failure of the first test it fails, with the message
// for line_no when report is set.
int inhex_check_line(const char *line, int len, unsigned long line_no, bool report);

// Rewinds, takes the whole file into memory (hold_stream) and checks every
// line of it: inhex_check looks over those same lines. Returns the number of
// record lines (at least 1), or a hex_result failure after printing why.
int inhexverify(FILE *file);

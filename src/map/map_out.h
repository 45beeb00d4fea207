#pragma once

#include <cstdio>

// The map's text, gathered in a static buffer and written in large pieces.
// Numbers are formatted here, not by printf's %f, so that every C library
// writes the same bytes for the same map.

void out_begin(std::FILE *file);
void out_str(const char *text);
void out_fmt(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
// value rounded to decimals places (0..6), fixed-point: "-12.5", "3.000".
void out_num(double value, int decimals);
// Text of the operator's (a file name, a rule line): XML-escaped or a JSON
// string with its quotes. Bytes that are not UTF-8, and control characters,
// become U+FFFD so that the file stays well-formed.
void out_xml(const char *text);
void out_json(const char *text);
// Writes what is left; false when any write failed.
bool out_end();

// The same number as text, into buf.
void format_num(char *buf, int size, double value, int decimals);

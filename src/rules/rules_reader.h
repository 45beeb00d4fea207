#pragma once

#include "ground/state.h"

#include <cstddef>
#include <cstdio>

// Reads a rules file into rule_table, rule_count and implicit_action.
// 0 when the whole file was read, otherwise the negative code of the failure.
int rules_process(const char *name);

// The file could not be read to its end (a read error partway).
constexpr int rules_read_failed = -72;

// The same on a stream that is open, taken whole from where it stands (the
// caller closes it).
int rules_read(std::FILE *file, const char *name);

// The part of rules_process after the file is held: reads its lines to their
// end or to the first bad one.
int rules_read_held(const char *name);

// What the latest reading left, successful or not: the records it stored
// (the first ones of rule_table; after a failure they lie beyond rule_count)
// and the number of the line it ended on.
int rules_stored();
int rules_last_line();

// How many characters of text a circle radius or sector range reads: an
// optional sign, digits with an optional fraction, an optional exponent; 0
// when text does not begin with a number.
size_t plain_number_length(const char *text);

#pragma once

#include "ground/state.h"

#include <cstdio>

// Reads a configuration file into conf_image: 0, or a negative code after
// one message.
int conf_process(const char *file_name);

// The same on a stream that is open, taken whole from where it stands (the
// caller closes it).
int conf_read(std::FILE *file, const char *file_name);

// The reading itself, on the lines hold_file or hold_stream took.
int conf_read_held(const char *file_name);

#pragma once

#include <cstdio>

// The warnings of --check-firmware on a file that inhexverify passed: a file
// that is sound line by line but hardly a whole firmware image. Returns the
// number of warnings, or inhex_check_failed when the file does not open or
// read again.
constexpr int inhex_check_failed = -1;
int inhex_check(const char *file_name);

// The same on a file that is open, from where it stands (the caller closes it).
int inhex_check_read(std::FILE *file, const char *file_name);

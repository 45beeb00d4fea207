#pragma once

// The warnings of --check-firmware on a file that inhexverify passed: a file
// that is sound line by line but hardly a whole firmware image. Returns the
// number of warnings, or inhex_check_failed when the file does not open or
// read again.
constexpr int inhex_check_failed = -1;
int inhex_check(const char *file_name);

#pragma once

#include <cstdio>

// The warnings of --check-config on a file that conf_process read without
// error: lines it accepted that their writer hardly meant as they read. The
// reading itself is not repeated and conf_image is not touched. Returns the
// number of warnings, or conf_check_failed when the file does not open again.
constexpr int conf_check_failed = -1;
int conf_check(const char *file_name);

// The same on a file that is open, from where it stands (the caller closes it).
int conf_check_read(std::FILE *file, const char *file_name);

#pragma once

#include <cstdio>

// The warnings of --check-rules on a file that rules_process has just read
// without error, rule_table holding what it stored: rules it accepted that
// their writer hardly meant as they read. Nothing is changed. Returns the
// number of warnings, or rules_check_failed when the file does not open again.
constexpr int rules_check_failed = -1;
int rules_check(const char *file_name);

// The same on a file that is open, from where it stands (the caller closes it).
int rules_check_read(std::FILE *file, const char *file_name);

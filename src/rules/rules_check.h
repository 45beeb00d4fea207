#pragma once

// The warnings of --check-rules on a file that rules_process has just read
// without error, rule_table holding what it stored: rules it accepted that
// their writer hardly meant as they read. They come from the lines that
// reading held, never from the file again. Nothing is changed. Returns the
// number of warnings.
int rules_check(const char *file_name);

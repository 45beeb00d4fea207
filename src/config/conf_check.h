#pragma once

// The warnings of --check-config on a file that conf_process read without
// error: lines it accepted that their writer hardly meant as they read. They
// come from the lines that reading held, never from the file again, and
// conf_image is not touched. Returns the number of warnings.
int conf_check(const char *file_name);

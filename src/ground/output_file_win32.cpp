// Files this run writes, on Windows: the trace.

#include "ground/lines.h"

#include <cerrno>
#include <cstdlib>
#include <share.h>
#include <windows.h>

std::FILE *open_output_file(const char *name, bool *busy)
{
    // Others may read the file while it is written, but not write it; a file
    // another run writes fails to open, before it would be made afresh.
    std::FILE *file = _fsopen(name, "w", _SH_DENYWR);
    *busy = file == nullptr && _doserrno == ERROR_SHARING_VIOLATION;
    return file;
}

// Standard streams on Windows: nothing to do. The run-time marks descriptors
// 0, 1 and 2 as open at start-up even when the process has no standard
// handles, so no file ever takes their numbers; and the port is a handle,
// never a descriptor.

#include "ground/console.h"

bool console_fill_std_streams()
{
    return true;
}

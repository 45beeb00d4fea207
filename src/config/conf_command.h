#pragma once

#include "ground/state.h"

// The configure command: the file read, then, at a terminal and in the
// option modes, looked over for warnings as the check does.
handler_result cmd_configure();

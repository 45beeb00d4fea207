// The simulator's settings, as its options set them.

#include "core.h"

core_settings core_opts = {
    .com = 0,
    .link = nullptr,
    .log = nullptr,
    .baud = 9600,
    .fast = 0,
    .power_delay = 500,
    .loader_window = 1000,
    .fw_version = "2.1a",
    .banner_file = nullptr,
};

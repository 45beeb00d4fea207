// The simulator's settings, as its options set them: the core's, and the
// faults that the device and the line both act on.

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

fault_settings fault_opts = {
    .silent = 0,
    .confirm_rate = 0,
    .no_prompt = 0,
    .fill = 0,
    .noise = 0,
    .zeros = 0,
    .hangup = -1,
    .chatter = 0,
    .attention_delay = 0,
};

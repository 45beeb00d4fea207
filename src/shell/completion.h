#pragma once

// Tab completion at the prompt, by the word's place on the line: command
// names first; then file names after configure (.cfg) and rules (.rules);
// port numbers and then file names (.hex, .ihx) after firmware; port
// numbers and then rates after connect; rates after baud. Where files of
// the command's kind are there, they and the folders are offered, else
// every file.

#include "ground/completion_list.h"

// Fills list for the line up to the cursor.
void complete_command_line(const char *line, completion_list *list);

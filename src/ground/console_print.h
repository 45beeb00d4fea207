#pragma once

// What the console's reader needs of its printer: the text the console
// shows after its last newline, the prompt or question an edited line is
// read after.

#include <string>

// From now on that text is kept (line editing began).
void console_keep_open_line();

// The text kept since the last newline; it is forgotten.
std::string console_take_open_line();

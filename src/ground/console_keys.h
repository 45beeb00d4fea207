#pragma once

// The terminal's side of dropping keys typed while the device works, one
// file per system (console_keys_posix.cpp, console_keys_win32.cpp).

// Stops the echo of typed keys, once; Ctrl-C keeps its effect.
void keys_echo_off();

// Drops what was typed and not yet read.
void keys_drop_typed();

// Puts the echo back as it was, if keys_echo_off stopped it.
void keys_echo_restore();

#pragma once

// Text the operator typed or a file holds, as a message quotes it.
//
// With shown_escaped set (an operator at a terminal, or any option given),
// no control character of such text reaches the console: ESC shows as \e;
// BEL, BS, FF, LF, CR and VT as \a, \b, \f, \n, \r and \v; every other
// control character, DEL, a byte that is no part of a valid UTF-8 sequence
// and the UTF-8 bytes of a C1 control (U+0080 to U+009F) as \xHH (two
// lower-case hex digits). A tab, a backslash and valid UTF-8 stay as they
// are. Unset (the piped prompt), the text goes out as it is.

extern bool shown_escaped;

// The text as a message shows it: the text itself when nothing in it needs
// escaping, else a copy in one of shown_slots buffers that the calls take
// in turn, so a message may quote that many texts at once. A copy that does
// not fit its buffer ends in "...".
constexpr int shown_slots = 4;
constexpr int shown_size = 2048;
const char *shown(const char *text);

// The same for the first length characters of text (fewer at a NUL byte),
// always a copy.
const char *shown_part(const char *text, int length);

#pragma once

// The operator's files held in memory, the line reader of the configuration
// and rules files, and the two line
// buffers they share (they never run at the same time): line_buf is split
// into words in place, line_copy keeps the line as read for the messages.

#include <cstddef>
#include <cstdio>

constexpr int line_size = 256;
extern char line_buf[line_size];
extern char line_copy[line_size];

// Opens a file named by the operator for reading (input_file_posix.cpp,
// input_file_win32.cpp). Only a regular file opens: a directory, a device
// or a FIFO is refused like a file that does not open, and the open never
// waits. nullptr with errno set on failure: EISDIR for a directory, EINVAL
// for anything else that is no regular file.
std::FILE *open_input_file(const char *name, const char *mode);

// The operator's file taken whole into memory, so that the reading and the
// look for warnings see the same bytes. hold_file() opens it (as
// open_input_file), reads it and closes it; when it does not open it says
// "cannot open" and why, and returns false with nothing held. hold_stream()
// takes an open stream from where it stands. A read that fails partway keeps
// what came before it; so does a file longer than held_file_max, which fails
// there with EFBIG. Either failure is met by the line readers where the held
// bytes end, as the read error it is.
constexpr size_t held_file_max = size_t{32} << 20;
bool hold_file(const char *name, const char *mode);
void hold_stream(std::FILE *file);

// The held bytes one at a time: held_rewind() goes back to the first,
// held_char() gives the next or EOF at the end, held_unget() steps back over
// the last one given. held_failed() is true once a reading has gone past the
// end of bytes that a failure cut short, errno set to it.
void held_rewind();
int held_char();
void held_unget();
bool held_failed();

// The next held line into line_buf and line_copy, without its line end (an
// LF, and a CR right before it): at most 255 characters, a longer line comes
// in pieces, each a line of its own. Returns the number of characters stored
// (NUL bytes among them are kept), line_end_of_file or line_read_error.
// line_read_begin() starts each reading at the first held byte.
constexpr int line_end_of_file = -1;
constexpr int line_read_error = -2;
void line_read_begin();
int line_read();

// Bytes that no reader takes in a line of line_buf (length as line_read gave
// it): a NUL byte, which would hide the rest of the line, or a CR that is not
// right before the LF, which ends a line the reader would otherwise take for
// part of this one. For a stray CR, *shown is the count of characters before
// it. Each reader words its own message.
enum line_fault { line_sound, line_nul_byte, line_stray_cr };
line_fault line_fault_of(int length, int *shown);

// The words of line_buf: line_words_begin() starts at its beginning and
// notes where its comment begins (the first # / or ;); line_word() takes the
// next word with the given delimiters.
constexpr int no_comment = -1;
extern int line_comment_at; // offset of the first comment character, or no_comment
void line_words_begin();
char *line_word(const char *delimiters);

// The words not taken yet, up to the line's comment, copied into rest
// (line_size bytes) without the blanks and commas around them; "" for none.
void line_words_rest(char *rest);

// The line's comment begins inside a word, right after one of its
// characters ("N0CALL/P"): that word of line_copy, from *start for *length
// characters. false when the comment begins a word, or there is none.
bool line_comment_in_word(int *start, int *length);

// The word (a pointer into line_buf) begins after the comment's start.
bool after_comment(const char *word);

#pragma once

// The warnings of --check-firmware on a file that inhexverify passed: a file
// that is sound line by line but hardly a whole firmware image. They come
// from the lines inhexverify held, never from the file again. Returns the
// number of warnings, or inhex_check_failed when those lines were cut short
// by a failed reading (which inhexverify does not pass).
constexpr int inhex_check_failed = -1;
int inhex_check(const char *file_name);

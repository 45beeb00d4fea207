#pragma once

// Files this run writes for the operator (the trace): opened under the same
// rules wherever a name comes from the command line.

#include <cstdio>

// What open_output_file found.
enum output_open_result {
    output_opened = 0,
    output_failed = -1,      // the system refused it: errno set
    output_busy = -2,        // a file on disk that another run is writing, left as it is
    output_symlink = -3,     // the name is a symbolic link: not followed, left as it is
    output_not_file = -4,    // a device, a folder or a socket: not written
};

// Opens the file at name for this run to write alone, made afresh, into
// *file (output_file_posix.cpp, output_file_win32.cpp). Only a regular file,
// made if it is not there, or a FIFO (on Windows a named pipe) is taken: a
// symbolic link in the name's last part is not followed, and a device (the
// port's own among them) is never opened for writing. The open never waits:
// a FIFO that nobody reads fails at once (output_failed, ENXIO). A regular
// file is only emptied once it is known to be one and no other run writes it.
int open_output_file(const char *name, std::FILE **file);

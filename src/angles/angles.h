#pragma once

#include <limits>

// What dmctodeg returns on any error, after its message: the largest finite
// single-precision value, which no valid angle (-360..360) can equal.
constexpr double angle_error = std::numeric_limits<float>::max();

// Decimal degrees from a text in the Colon, Dotted or DMC notation, or
// angle_error after one message.
double dmctodeg(const char *text);

// For the file checks, on a text that dmctodeg accepted. In the DMC notation
// a number with no D, M or C of its own before a direction letter is dropped
// ("1e3d" reads as 3, "30d 15 N" as 30): the first such number (*number,
// *length characters) and the letter. false when nothing is dropped.
bool angle_dropped_number(const char *text, const char **number, int *length, char *letter);

// The direction letter (N, E, S or W as written) of a DMC text, 0 for none.
char angle_direction_letter(const char *text);

// The warnings of the file checks on an angle text that dmctodeg read as
// value: a dropped number, or a direction letter of the other axis. what
// names the argument ("latitude", "Angle1").
enum angle_axis { axis_latitude, axis_longitude, axis_none };
void warn_angle(long line, const char *what, const char *text, double value, angle_axis axis);

// The notation help that the angles command prints.
extern const char angles_help[];

// The angles command: writes angles_help and a newline to standard output.
void cmd_angles();

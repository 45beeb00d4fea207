/*
 * Turns two quiet readings of an angle text that dmctodeg accepted into file-check warnings: a
 * number dropped before a direction letter, which is checked first and reported alone, or a
 * direction letter that belongs to the other axis.
 */
#include "angles/angles.h"

#include "ground/warnings.h"

namespace {

bool is_lat_letter(char c) { return c == 'N' || c == 'n' || c == 'S' || c == 's'; }
bool is_lon_letter(char c) { return c == 'E' || c == 'e' || c == 'W' || c == 'w'; }

} // namespace

void warn_angle(long line, const char *what, const char *text, double value, angle_axis axis)
{
    const char *number;
    int length;
    char letter;
    if (angle_dropped_number(text, &number, &length, &letter)) {
        warn_at(line, "the %s \"%s\" reads as %f: the \"%.*s\" before the direction letter %c is dropped", what,
                text, value, length, number, letter);
        return;
    }
    char c = angle_direction_letter(text);
    // With axis_none neither test can hold, so only a dropped number is ever warned of.
    if ((axis == axis_latitude && is_lon_letter(c)) || (axis == axis_longitude && is_lat_letter(c)))
        warn_at(line, "the %s \"%s\" carries %c, a letter of the %s; it reads as %f", what, text, c,
                axis == axis_latitude ? "longitude" : "latitude", value);
}

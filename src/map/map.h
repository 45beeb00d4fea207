#pragma once

#include <cstdio>

// A map of the rules in rule_table: each geographic rule drawn on the land
// and sea, as an SVG picture or as GeoJSON data; the call-sign rules listed.

enum map_format { map_svg, map_geojson, map_unknown_format };

// The format a file name asks for by its ending (.svg; .geojson or .json);
// "-" is SVG on standard output.
int map_format_of(const char *name);

// What the map is drawn from, besides rule_table and conf_image.
struct map_source {
    const char *rules_file;
    int rules_read;       // records stored before the reading ended
    bool check_passed;    // the file read to its end
    int failed_line;      // the line the reading stopped at, 0 when it never began
    bool station_known;   // conf_image holds the station of a file that read
    const char *station_file;
    const char *no_station_why; // why not, when not
};

// Writes the map to file; false when a write failed (errno tells).
bool map_write(std::FILE *file, int format, const map_source *source);

// Opens the map's file to write: only a regular file, made afresh, or a
// FIFO; never through a symbolic link in its last part, never a device or
// a folder. nullptr with a reason in why (and errno) when refused.
std::FILE *map_open(const char *name, char *why, int why_size);

#pragma once

#include "map/map_source.h"

#include <cstdio>

// A map of the rules in rule_table: each geographic rule drawn on the land
// and sea, as an SVG picture or as GeoJSON data; the call-sign rules listed.

enum map_format { map_svg, map_geojson, map_unknown_format };

// The format a file name asks for by its ending (.svg; .geojson or .json);
// "-" is SVG on standard output.
int map_format_of(const char *name);

// Writes the map to file; false when a write failed (errno tells).
bool map_write(std::FILE *file, int format, const map_source *source);

// Opens the map's file to write: only a regular file, made afresh, or a
// FIFO; never through a symbolic link in its last part, never a device or
// a folder. nullptr with a reason in why (and errno) when refused.
std::FILE *map_open(const char *name, char *why, int why_size);

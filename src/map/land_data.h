#pragma once

#include <cstdint>

// The land of the map, generated into land_data.cpp by
// scripts/make-land-data.py. Points are longitude and latitude pairs in units
// of 1/180 degree; each ring is closed by its reader.
constexpr int land_unit = 180;

struct land_ring {
    int32_t first; // index of its first point
    int32_t count; // points in the ring
    int16_t min_x, min_y, max_x, max_y;
};

struct land_scale {
    const int16_t *points; // x, y, x, y, ...
    const land_ring *rings;
    int32_t ring_count;
};

// Coarse first: the whole world; then the finer scale for small areas.
enum land_scale_index { land_coarse = 0, land_fine = 1, land_scale_count = 2 };
extern const land_scale land_scales[land_scale_count];

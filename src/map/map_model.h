#pragma once

#include "map/map_source.h"
#include "map/map_geo.h"
#include "rules/rule_table.h"

// The rules as shapes on the sphere, and the view that shows them all.

// What a rule becomes.
enum region_result {
    region_area,       // a ring whose longitudes run on; to be split at 180
    region_area_flat,  // a ring already within -180..180 (it reaches a pole)
    region_point,
    region_line,       // the first two points of the ring
    region_not_drawn,  // why says why
    region_no_place,   // a call-sign rule
};

// The view of the map, fitted to the rules.
struct map_view {
    double lon_c;                 // the middle meridian
    double lon_lo, lon_hi;        // longitudes around lon_c
    double lat_lo, lat_hi;
    double cos_mid;               // the scale of longitudes against latitudes
    double k;                     // pixels per degree of latitude
    double frame_x, frame_y, frame_w, frame_h;
    int land_scale;               // land_coarse or land_fine
    double open_outer_mi;         // how far an open sector reaches
};

// The shared state of one map: the rules' texts, the station and the view.
struct map_model {
    const map_source *source;
    int rules;                    // records to draw
    char texts[rule_max][256];    // each record's line as written
    bool station;
    geo_pt station_pt;
    map_view view;
};
extern map_model model;

// Fills model from rule_table, the rules file and conf_image.
void model_build(const map_source *source);

// The shape of record i; why is set for region_not_drawn. open_outer is the
// reach of a sector without an outer range.
int region_of(int i, double open_outer, geo_ring &ring, const char **why);
// Where record i's line number goes.
geo_pt label_point(int i);

// Sector ranges are taken as miles.
double sector_outer_or(const rule_rec &rec, double open_outer);

const char *action_name(const rule_rec &rec);
bool is_pass(const rule_rec &rec);

#pragma once

// Geometry on the sphere for the map: points at a bearing and distance,
// rings of longitude and latitude, and their split at the 180th meridian.

constexpr double earth_radius_mi = 3958.8;
constexpr double miles_per_degree = earth_radius_mi * 3.14159265358979323846 / 180.0;

struct geo_pt {
    double lon, lat; // degrees; a ring's longitudes run on without jumps
};

// A closed ring: the last point joins the first.
constexpr int ring_cap = 1024;
struct geo_ring {
    int count;
    geo_pt pts[ring_cap];
};

double deg_to_rad(double degrees);
double rad_to_deg(double radians);

// The point at a great-circle distance and a bearing (degrees clockwise from
// true north) from start; its longitude lies within 180 degrees of start's.
geo_pt geo_dest(geo_pt start, double bearing, double miles);
double geo_miles(geo_pt a, geo_pt b);

// Adds a point, its longitude moved by whole turns to lie within 180 degrees
// of the point before it, so that the ring never jumps. False when full.
bool ring_add(geo_ring &ring, geo_pt p);
// Copies the points in use only: a whole ring is large, and memory untouched
// stays out of the process.
void ring_copy(geo_ring &to, const geo_ring &from);
// Twice the signed area in square degrees: positive counter-clockwise.
double ring_area2(const geo_ring &ring);
void ring_reverse(geo_ring &ring);
void ring_make_ccw(geo_ring &ring);
void ring_shift(geo_ring &ring, double degrees);
void ring_bounds(const geo_ring &ring, double *min_lon, double *min_lat, double *max_lon, double *max_lat);

// The pieces of a ring, however far its longitudes run, that lie within
// -180..180, each shifted by whole turns into that range and
// counter-clockwise. The ring must not wind around a pole. Returns the
// number of pieces (at most out_cap), -1 when they do not fit.
int ring_split(const geo_ring &ring, geo_ring *out, int out_cap);

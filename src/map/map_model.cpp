#include "map/map_model.h"

#include "image/conf_image.h"
#include "ground/lines.h"
#include "map/land_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

map_model model;

namespace {

constexpr int circle_steps = 180;   // one point every 2 degrees of bearing
constexpr double frame_w_max = 860; // pixels
constexpr double frame_h_max = 660;

// The texts of the lines that gave the records, read again from the file.
void read_texts()
{
    for (int i = 0; i < model.rules; i++)
        model.texts[i][0] = '\0';
    if (model.rules == 0)
        return;
    std::FILE *file = open_input_file(model.source->rules_file, "rb");
    if (file == nullptr)
        return;
    hold_stream(file);
    std::fclose(file);
    line_read_begin();
    long number = 0;
    int next = 0;
    while (next < model.rules) {
        int got = line_read();
        if (got < 0)
            break;
        number++;
        // Records hold 16-bit line numbers, the last one for every later line.
        while (next < model.rules && rule_table[next].line_no < number && rule_table[next].line_no < UINT16_MAX)
            next++;
        for (int i = next; i < model.rules && rule_table[i].line_no == number; i++)
            std::snprintf(model.texts[i], sizeof model.texts[i], "%s", line_copy);
    }
}

// The part of a curve that circles a pole, from -180 to 180, closed by the
// pole: curve runs over one whole turn of longitude, either way.
void pole_ring(const geo_ring &curve, double pole_lat, geo_ring &ring)
{
    static geo_ring ext;
    ext.count = 0;
    bool rising = curve.pts[curve.count - 1].lon > curve.pts[0].lon;
    // Three turns, rising, from below -180 to above 180.
    for (int turn = -1; turn <= 1; turn++)
        for (int j = 0; j < curve.count; j++) {
            const geo_pt &p = rising ? curve.pts[j] : curve.pts[curve.count - 1 - j];
            double span = curve.pts[curve.count - 1].lon - curve.pts[0].lon;
            ext.pts[ext.count++] = {p.lon + turn * std::fabs(span), p.lat};
        }
    double lift = 360 * std::floor((ext.pts[curve.count].lon + 180) / 360);
    ring.count = 0;
    for (int j = 0; j + 1 < ext.count; j++) {
        geo_pt a = {ext.pts[j].lon - lift, ext.pts[j].lat}, b = {ext.pts[j + 1].lon - lift, ext.pts[j + 1].lat};
        if (b.lon <= a.lon)
            continue;
        if (a.lon < -180 && b.lon >= -180)
            ring.pts[ring.count++] = {-180, a.lat + (-180 - a.lon) / (b.lon - a.lon) * (b.lat - a.lat)};
        if (b.lon > -180 && b.lon < 180)
            ring.pts[ring.count++] = b;
        if (a.lon < 180 && b.lon >= 180) {
            ring.pts[ring.count++] = {180, a.lat + (180 - a.lon) / (b.lon - a.lon) * (b.lat - a.lat)};
            break;
        }
    }
    ring.pts[ring.count++] = {180, pole_lat};
    ring.pts[ring.count++] = {-180, pole_lat};
    ring_make_ccw(ring);
}

// The bearing, in degrees, that parts two points at miles from a centre by
// a few hundred-thousandths of a degree of longitude near latitude lat: a gap
// that survives six decimals, and no wider than it must be.
double hair_bearing(double miles, double lat)
{
    double across = std::sin(std::min(miles / earth_radius_mi, 1.5707963));
    double wanted = 3e-5 * std::max(std::cos(deg_to_rad(lat)), 1e-3) / std::max(across, 1e-9);
    return std::clamp(wanted, 1e-6, 1.0);
}

int circle_region(const rule_rec &rec, geo_ring &ring, const char **why)
{
    double radius = rule_get_float(rec, 1);
    // Right on a pole every bearing leads the same way in longitude: a hair
    // off it, the circle has a shape.
    geo_pt c = {rule_get_float(rec, 3), std::clamp(static_cast<double>(rule_get_float(rec, 2)), -89.9999, 89.9999)};
    double d = radius / earth_radius_mi;
    constexpr double half_pi = 1.57079632679489661923;
    bool north = half_pi - deg_to_rad(c.lat) < d;
    bool south = half_pi + deg_to_rad(c.lat) < d;
    ring.count = 0;
    if (d >= 2 * half_pi || (north && south && d >= 2 * half_pi - 1e-9)) {
        const geo_pt world[] = {{-180, -90}, {180, -90}, {180, 90}, {-180, 90}};
        for (const geo_pt &p : world)
            ring.pts[ring.count++] = p;
        return region_area_flat;
    }
    if (north && south) {
        // All but a cap around the far point: the world with a slit down to
        // the cap, a hair wide, so that it stays one ring.
        geo_pt far = {c.lon + 180, -c.lat};
        far.lon -= 360 * std::floor((far.lon + 180) / 360);
        double cap = (2 * half_pi - d) * earth_radius_mi;
        static geo_ring hole;
        hole.count = 0;
        double slit = hair_bearing(cap, geo_dest(far, 0, cap).lat);
        for (int i = 0; i <= circle_steps; i++) {
            double bearing = i == 0 ? slit : i == circle_steps ? 360 - slit : i * 2.0;
            ring_add(hole, geo_dest(far, bearing, cap));
        }
        double lo, la, hi, ha;
        ring_bounds(hole, &lo, &la, &hi, &ha);
        if (lo < -180 || hi > 180) {
            *why = "it covers both poles around a gap across the 180th meridian";
            return region_not_drawn;
        }
        ring.pts[ring.count++] = {-180, -90};
        ring.pts[ring.count++] = {180, -90};
        ring.pts[ring.count++] = {180, 90};
        ring.pts[ring.count++] = {hole.pts[0].lon, 90};
        for (int i = 0; i < hole.count; i++)
            ring.pts[ring.count++] = hole.pts[i];
        ring.pts[ring.count++] = {hole.pts[hole.count - 1].lon, 90};
        ring.pts[ring.count++] = {-180, 90};
        return region_area_flat;
    }
    if (north || south) {
        // From the point nearest the far pole, once round.
        static geo_ring curve;
        curve.count = 0;
        double from = north ? 180 : 0;
        for (int i = 0; i <= circle_steps; i++)
            ring_add(curve, geo_dest(c, from + i * 2.0, radius));
        pole_ring(curve, north ? 90 : -90, ring);
        return region_area_flat;
    }
    for (int i = 0; i < circle_steps; i++)
        ring_add(ring, geo_dest(c, i * 2.0, radius));
    ring_make_ccw(ring);
    return region_area;
}

int rectangle_region(const rule_rec &rec, geo_ring &ring)
{
    double lat1 = rule_get_float(rec, 1), lon1 = rule_get_float(rec, 2);
    double lat2 = rule_get_float(rec, 3), lon2 = rule_get_float(rec, 4);
    double s = std::min(lat1, lat2), n = std::max(lat1, lat2);
    double w = std::min(lon1, lon2), e = std::max(lon1, lon2);
    ring.count = 0;
    if (s == n && w == e) {
        ring.pts[ring.count++] = {w, s};
        return region_point;
    }
    if (s == n || w == e) {
        ring.pts[ring.count++] = {w, s};
        ring.pts[ring.count++] = {e, n};
        return region_line;
    }
    const geo_pt corners[] = {{w, s}, {e, s}, {e, n}, {w, n}};
    for (const geo_pt &p : corners)
        ring.pts[ring.count++] = p;
    return region_area_flat;
}

// Whether bearing lies on the sector from a1 clockwise over span.
bool within(double bearing, double a1, double span)
{
    return std::fmod(bearing - a1 + 720, 360) <= span;
}

// Whether a sector from a1 over span turns towards bearing: within 90
// degrees of its edges or between them.
bool faces(double bearing, double a1, double span)
{
    if (within(bearing, a1, span))
        return true;
    double from_start = std::fmod(a1 - bearing + 720, 360), from_end = std::fmod(bearing - (a1 + span) + 720, 360);
    return from_start < 90 || from_end < 90;
}

int sector_region(const rule_rec &rec, double open_outer, geo_ring &ring, const char **why)
{
    if (!model.station) {
        *why = model.source->no_station_why;
        return region_not_drawn;
    }
    double a1 = rule_get_float(rec, 1), a2 = rule_get_float(rec, 2);
    double inner = rule_get_float(rec, 3);
    double outer = sector_outer_or(rec, open_outer);
    if (a1 == a2) {
        *why = "its two angles are the same";
        return region_not_drawn;
    }
    double span = std::fmod(a2 - a1 + 720, 360);
    const geo_pt &st = model.station_pt;
    if (span == 0) {
        // 0 to 360: all round. Without an inner range that is a circle;
        // with one, all round less a hair, so that it stays one ring.
        if (!(inner > 0)) {
            for (int i = 0; i < circle_steps; i++)
                ring_add(ring, geo_dest(st, i * 2.0, outer));
            ring_make_ccw(ring);
            return region_area;
        }
        span = 360 - hair_bearing(inner, st.lat);
    }
    // Past a pole that it faces, a sector wraps round in longitude: an open
    // one stops short of the pole, one that reaches past it is not drawn.
    double to_north = (90 - st.lat) * miles_per_degree, to_south = (90 + st.lat) * miles_per_degree;
    bool open = !(rule_get_float(rec, 4) > 0);
    for (double to_pole : {to_north, to_south}) {
        double pole_bearing = to_pole == to_north ? 0 : 180;
        if (!faces(pole_bearing, a1, span) || outer < to_pole * 0.98)
            continue;
        if (open && inner < to_pole * 0.9) {
            outer = to_pole * 0.95;
            continue;
        }
        *why = "it reaches past a pole";
        return region_not_drawn;
    }
    ring.count = 0;
    int steps = std::max(8, static_cast<int>(std::ceil(span / 2)));
    constexpr int edge_steps = 16;
    for (int i = 0; i <= steps; i++)
        ring_add(ring, geo_dest(st, a1 + span * i / steps, outer));
    for (int i = 1; i < edge_steps; i++)
        ring_add(ring, geo_dest(st, a1 + span, outer - (outer - inner) * i / edge_steps));
    if (inner > 0) {
        for (int i = steps; i >= 0; i--)
            ring_add(ring, geo_dest(st, a1 + span * i / steps, inner));
    } else {
        ring_add(ring, st);
    }
    for (int i = edge_steps - 1; i >= 1; i--)
        ring_add(ring, geo_dest(st, a1, outer - (outer - inner) * i / edge_steps));
    ring_make_ccw(ring);
    return region_area;
}

// The union of longitude intervals on the circle, as short as it can be:
// its west end is one of the intervals' west ends.
void fit_longitudes(const double *lo, const double *hi, int n, double *west, double *east)
{
    double best = 1e300;
    *west = -180;
    *east = 180;
    for (int s = 0; s < n; s++) {
        double start = lo[s];
        double reach = start;
        for (int i = 0; i < n; i++) {
            double shift = 360 * std::floor((lo[i] - start) / 360);
            reach = std::max(reach, hi[i] - shift);
        }
        if (reach - start < best) {
            best = reach - start;
            *west = start;
            *east = reach;
        }
    }
    if (best >= 360) {
        *west = -180;
        *east = 180;
    }
}

// The longitudes each shape spans, each turned into -180..180 at its west
// end, and the latitudes all of them span.
struct view_extents {
    double lo[rule_max + 1], hi[rule_max + 1];
    int n;
    double south, north;
};

// The part of the globe the map shows.
struct view_box {
    double west, east, south, north;
};

void take_extent(view_extents &x, double w, double s, double e, double nn)
{
    double turns = std::floor((w + 180) / 360);
    x.lo[x.n] = w - 360 * turns;
    x.hi[x.n] = e - 360 * turns;
    x.n++;
    x.south = std::min(x.south, s);
    x.north = std::max(x.north, nn);
}

// The extents of every shape drawn and of the station.
void gather_extents(view_extents &x)
{
    static geo_ring ring;
    x.n = 0;
    x.south = 1e300;
    x.north = -1e300;
    for (int i = 0; i < model.rules; i++) {
        const char *why;
        const rule_rec &rec = rule_table[i];
        // An open sector counts with a reach of its own for the fit.
        double fit_outer = std::max(2.0 * rule_get_float(rec, 3), rule_get_float(rec, 3) + 50.0);
        int r = region_of(i, fit_outer, ring, &why);
        if (r == region_not_drawn || r == region_no_place)
            continue;
        double w, s, e, nn;
        ring_bounds(ring, &w, &s, &e, &nn);
        if (r == region_area_flat && e - w >= 360 - 1e-9)
            w = -180, e = 180;
        take_extent(x, w, s, e, nn);
    }
    if (model.station)
        take_extent(x, model.station_pt.lon, model.station_pt.lat, model.station_pt.lon, model.station_pt.lat);
}

// The extents with a margin, and at least a few miles across; the world
// when there is nothing to show.
view_box padded_box(const view_extents &x)
{
    double west = -180, east = 180, south = x.south, north = x.north;
    if (x.n == 0) {
        south = -60, north = 84;
    } else {
        fit_longitudes(x.lo, x.hi, x.n, &west, &east);
        double lat_pad = std::max((north - south) * 0.1, 0.05);
        double mid = (south + north) / 2;
        double cos_mid = std::max(std::cos(deg_to_rad(mid)), 0.15);
        double lon_pad = std::max((east - west) * 0.1, 0.05 / cos_mid);
        south = std::max(south - lat_pad, -90.0);
        north = std::min(north + lat_pad, 90.0);
        west -= lon_pad;
        east += lon_pad;
        if (east - west > 360) {
            double c = (west + east) / 2;
            west = c - 180, east = c + 180;
        }
    }
    return {west, east, south, north};
}

// The scale that fits the box into the frame; the shorter side widened to
// fill the frame, as far as the globe goes.
void scale_to_frame(map_view &v, view_box &b)
{
    v.cos_mid = std::max(std::cos(deg_to_rad((b.south + b.north) / 2)), 0.15);
    double w = (b.east - b.west) * v.cos_mid, h = b.north - b.south;
    v.k = std::min(frame_w_max / w, frame_h_max / h);
    double want_lon = frame_w_max / (v.k * v.cos_mid), want_lat = frame_h_max / v.k;
    if (want_lon > b.east - b.west) {
        double grow = std::min(want_lon, 360.0) - (b.east - b.west);
        b.west -= grow / 2, b.east += grow / 2;
    }
    if (want_lat > b.north - b.south) {
        double grow = want_lat - (b.north - b.south);
        double down = std::min(grow / 2, b.south + 90), up = std::min(grow - down, 90 - b.north);
        down = std::min(grow - up, b.south + 90);
        b.south -= down, b.north += up;
    }
}

void place_frame(map_view &v, const view_box &b)
{
    v.lon_lo = b.west, v.lon_hi = b.east, v.lat_lo = b.south, v.lat_hi = b.north;
    v.lon_c = (b.west + b.east) / 2;
    v.frame_x = 56;
    v.frame_y = 24;
    v.frame_w = std::round((b.east - b.west) * v.cos_mid * v.k);
    v.frame_h = std::round((b.north - b.south) * v.k);
    v.land_scale = b.north - b.south > 25 || (b.east - b.west) * v.cos_mid > 35 ? land_coarse : land_fine;
}

// An open sector reaches past the farthest corner of the map.
void reach_past_corners(map_view &v, const view_box &b)
{
    v.open_outer_mi = 0;
    if (!model.station)
        return;
    const geo_pt corners[] = {{b.west, b.south}, {b.east, b.south}, {b.west, b.north}, {b.east, b.north},
                              {v.lon_c, b.south}, {v.lon_c, b.north}, {b.west, (b.south + b.north) / 2},
                              {b.east, (b.south + b.north) / 2}};
    for (const geo_pt &p : corners)
        v.open_outer_mi = std::max(v.open_outer_mi, geo_miles(model.station_pt, p));
    v.open_outer_mi = std::min(v.open_outer_mi * 1.05, 6000.0);
}

void fit_view()
{
    static view_extents extents;
    gather_extents(extents);
    view_box box = padded_box(extents);
    map_view &v = model.view;
    scale_to_frame(v, box);
    place_frame(v, box);
    reach_past_corners(v, box);
}

} // namespace

double sector_outer_or(const rule_rec &rec, double open_outer)
{
    double outer = rule_get_float(rec, 4);
    if (outer > 0)
        return outer;
    double inner = rule_get_float(rec, 3);
    return std::max(open_outer, inner * 1.2 + 1);
}

const char *action_name(const rule_rec &rec) { return is_pass(rec) ? "pass" : "drop"; }

bool is_pass(const rule_rec &rec) { return (rec.action & action_mask) == action_pass; }

int region_of(int i, double open_outer, geo_ring &ring, const char **why)
{
    const rule_rec &rec = rule_table[i];
    ring.count = 0;
    switch (rec.kind) {
    case kind_circle:
        return circle_region(rec, ring, why);
    case kind_rectangle:
        return rectangle_region(rec, ring);
    case kind_sector:
        return sector_region(rec, open_outer, ring, why);
    case kind_compass:
        ring.pts[ring.count++] = {rule_get_float(rec, 3), rule_get_float(rec, 2)};
        return region_point;
    default:
        return region_no_place;
    }
}

geo_pt label_point(int i)
{
    const rule_rec &rec = rule_table[i];
    switch (rec.kind) {
    case kind_circle: // halfway up, clear of the centre and of a station there
        return geo_dest({rule_get_float(rec, 3), rule_get_float(rec, 2)}, 0, rule_get_float(rec, 1) / 2);
    case kind_compass:
        return {rule_get_float(rec, 3), rule_get_float(rec, 2)};
    case kind_rectangle:
        return {(rule_get_float(rec, 2) + rule_get_float(rec, 4)) / 2,
                (rule_get_float(rec, 1) + rule_get_float(rec, 3)) / 2};
    case kind_sector: {
        double a1 = rule_get_float(rec, 1), a2 = rule_get_float(rec, 2);
        double span = std::fmod(a2 - a1 + 720, 360);
        if (span == 0)
            span = 360;
        double inner = rule_get_float(rec, 3);
        double outer = rule_get_float(rec, 4) > 0 ? rule_get_float(rec, 4) : inner + (model.view.open_outer_mi - inner) / 3;
        return geo_dest(model.station_pt, a1 + span / 2, (inner + outer) / 2);
    }
    default:
        return model.station_pt;
    }
}

void model_build(const map_source *source)
{
    model.source = source;
    model.rules = std::clamp(source->rules_read, 0, rule_max);
    model.station = source->station_known;
    model.station_pt = {conf_image.base_lon, std::clamp(static_cast<double>(conf_image.base_lat), -89.9999, 89.9999)};
    read_texts();
    fit_view();
}

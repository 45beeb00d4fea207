// The map as GeoJSON: a FeatureCollection of WGS 84 longitudes and
// latitudes, one Feature per rule (null geometry for the call-sign rules and
// for what is not drawn) and the station as a Point.

#include "map/map_draw.h"

#include "map/map_model.h"
#include "map/map_out.h"

#include <cmath>

namespace {

// ring_split fills at most piece_cap pieces and returns -1 when a ring needs more, which area then
// writes as a null geometry.
constexpr int piece_cap = 8;
geo_ring pieces[piece_cap];

void position(geo_pt p)
{
    out_str("[");
    out_num(p.lon, 6);
    out_str(",");
    out_num(p.lat, 6);
    out_str("]");
}

// A ring closed by its first point again.
void ring_coords(const geo_ring &ring)
{
    out_str("[");
    for (int i = 0; i < ring.count; i++) {
        position(ring.pts[i]);
        out_str(",");
    }
    // GeoJSON rings repeat their first point at the end, so a ring of count 3 writes four
    // positions.
    position(ring.pts[0]);
    out_str("]");
}

geo_pt wrapped(geo_pt p)
{
    // Moved into -180..180 by whole turns: 190 gives floor(370/360) = 1, so -170; 180 itself
    // becomes -180.
    p.lon -= 360 * std::floor((p.lon + 180) / 360);
    return p;
}

void area(geo_ring &ring, bool flat)
{
    int n;
    // A flat region is written as one piece, turned counter-clockwise, with no split at the 180th
    // meridian.
    if (flat) {
        ring_make_ccw(ring);
        ring_copy(pieces[0], ring);
        n = 1;
    } else {
        n = ring_split(ring, pieces, piece_cap);
    }
    // Zero pieces, or -1 when the pieces overflow, give a null geometry.
    if (n <= 0) {
        out_str("null");
        return;
    }
    if (n == 1) {
        out_str("{\"type\":\"Polygon\",\"coordinates\":[");
        ring_coords(pieces[0]);
        out_str("]}");
        return;
    }
    // Each piece is a polygon of its own with only an outer ring, hence the extra brackets around
    // it.
    out_str("{\"type\":\"MultiPolygon\",\"coordinates\":[");
    for (int i = 0; i < n; i++) {
        out_str(i ? ",[" : "[");
        ring_coords(pieces[i]);
        out_str("]");
    }
    out_str("]}");
}

void feature(int i)
{
    // Static and reused by every feature; region_of resets its count on each call.
    static geo_ring ring;
    const rule_rec &rec = rule_table[i];
    const char *why = nullptr;
    // Open sectors reach out to model.view.open_outer_mi; why is set only for a shape that is not
    // drawn.
    int r = region_of(i, model.view.open_outer_mi, ring, &why);
    out_fmt("{\"type\":\"Feature\",\"properties\":{\"line\":%u,\"action\":\"%s\",\"kind\":\"%s\",\"text\":",
            static_cast<unsigned>(rec.line_no), action_name(rec), rule_cmd_name(rec.kind));
    out_json(model.texts[i]);
    switch (rec.kind) {
    case kind_circle:
        out_str(",\"radius_mi\":");
        out_num(rule_get_float(rec, 1), 3);
        break;
    case kind_sector:
        out_str(",\"angle1\":");
        out_num(rule_get_float(rec, 1), 3);
        out_str(",\"angle2\":");
        out_num(rule_get_float(rec, 2), 3);
        out_str(",\"inner_mi\":");
        out_num(rule_get_float(rec, 3), 3);
        if (rule_get_float(rec, 4) > 0) {
            out_str(",\"outer_mi\":");
            out_num(rule_get_float(rec, 4), 3);
            out_str(",\"open\":false");
        } else {
            out_str(",\"outer_mi\":null,\"open\":true");
        }
        out_str(",\"range_unit\":\"miles (assumed)\"");
        break;
    case kind_compass:
        // A direction code above 8 is written with the name at index 0.
        out_fmt(",\"direction\":\"%s\"", compass_names[rec.args[0][0] <= 8 ? rec.args[0][0] : 0]);
        break;
    default:
        break;
    }
    if (r == region_not_drawn) {
        out_str(",\"not_drawn\":");
        out_json(why);
    }
    out_str("},\"geometry\":");
    switch (r) {
    case region_area:
    case region_area_flat:
        area(ring, r == region_area_flat);
        break;
    case region_point:
        out_str("{\"type\":\"Point\",\"coordinates\":");
        // A point is wrapped into -180..180, while a line's two ends are written as they were
        // given.
        position(wrapped(ring.pts[0]));
        out_str("}");
        break;
    case region_line:
        out_str("{\"type\":\"LineString\",\"coordinates\":[");
        position(ring.pts[0]);
        out_str(",");
        position(ring.pts[1]);
        out_str("]}");
        break;
    default:
        out_str("null");
        break;
    }
    out_str("}");
}

} // namespace

void draw_geojson()
{
    const map_source &src = *model.source;
    out_str("{\"type\":\"FeatureCollection\",\"rules_file\":");
    out_json(src.rules_file);
    out_str(",\"check\":");
    if (src.check_passed)
        out_str("\"passed\"");
    else
        out_fmt("\"failed at line %d\"", src.failed_line);
    out_str(",\"features\":[\n");
    for (int i = 0; i < model.rules; i++) {
        feature(i);
        // A comma follows every feature but the last; the station, when known, comes last.
        out_str(i + 1 < model.rules || model.station ? ",\n" : "\n");
    }
    if (model.station) {
        out_str("{\"type\":\"Feature\",\"properties\":{\"kind\":\"station\",\"file\":");
        // A known station without a file name gets an empty string, not null.
        out_json(src.station_file ? src.station_file : "");
        out_str("},\"geometry\":{\"type\":\"Point\",\"coordinates\":");
        position(wrapped(model.station_pt));
        out_str("}}\n");
    }
    out_str("]}\n");
}

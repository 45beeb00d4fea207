// The map as an SVG picture: land and sea, a graticule, the rules' regions
// with their line numbers, the station, a scale bar, a north arrow and a
// legend. One file, nothing fetched from elsewhere.

#include "map/map_draw.h"

#include "image/conf_image.h"
#include "map/land_data.h"
#include "map/map_model.h"
#include "map/map_out.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Quiet land and sea, so that neither reads as a rule's colour.
const char sea_colour[] = "#dce8ef";
const char land_colour[] = "#efebe1";
const char coast_colour[] = "#b9b09c";
const char grid_colour[] = "#8aa2b2";
const char pass_fill[] = "#1f9d48";
const char pass_line[] = "#126b30";
const char drop_fill[] = "#d7301f";
const char drop_line[] = "#99200f";
// The regions and their legend swatches share this value, so the key matches the map.
constexpr double region_opacity = 0.4;

// The legend's left edge and the page width are fixed; only the page height follows the content
// (see draw_svg).
constexpr double legend_x = 944;
constexpr double page_w = 1260;
constexpr double line_h = 16;

// x grows east from lon_lo and y grows south from lat_hi, at k pixels per degree of latitude, with
// longitude degrees shrunk by cos_mid. The same two formulas are written into the SVG's metadata.
double px(double lon) { return model.view.frame_x + (lon - model.view.lon_lo) * model.view.cos_mid * model.view.k; }
double py(double lat) { return model.view.frame_y + (model.view.lat_hi - lat) * model.view.k; }

void out_xy(double x, double y)
{
    out_num(x, 1);
    out_str(",");
    out_num(y, 1);
}

// The turns to add to a shape's longitudes so that its middle lies nearest
// the middle of the map.
double base_shift(double west, double east)
{
    // For example, with lon_c = 170, a shape spanning -175..-165 has its middle at -170. Then
    // (-170 - 170) / 360 = -0.944 rounds to -1, giving a shift of +360, so the shape is drawn at
    // 185..195, next to the map's middle.
    return -360 * std::round(((west + east) / 2 - model.view.lon_c) / 360);
}

// Only longitude is tested; latitude is left to the frame's clip path.
bool lon_visible(double west, double east) { return east >= model.view.lon_lo && west <= model.view.lon_hi; }

// One ring as a subpath, shifted by shift degrees; points closer than
// min_step pixels to the last one drawn are left out.
void ring_path(const geo_ring &ring, double shift, double min_step)
{
    double lx = 0, ly = 0;
    int drawn = 0;
    for (int i = 0; i < ring.count; i++) {
        double x = px(ring.pts[i].lon + shift), y = py(ring.pts[i].lat);
        // The first and last points are always kept. With a min_step of 0, no point is ever
        // skipped, since no difference is below 0.
        if (drawn > 0 && i + 1 < ring.count && std::fabs(x - lx) < min_step && std::fabs(y - ly) < min_step)
            continue;
        out_str(drawn == 0 ? "M" : "L");
        out_xy(x, y);
        lx = x, ly = y;
        drawn++;
    }
    out_str("Z");
}

// Draws ring at every turn of longitude at which the map shows it.
void ring_copies(const geo_ring &ring, double min_step)
{
    double w, s, e, n;
    ring_bounds(ring, &w, &s, &e, &n);
    double base = base_shift(w, e);
    // The nearest turn and one turn either side are tried, so a shape near the seam, or a view
    // showing it twice, gets each visible copy.
    for (int turn = -1; turn <= 1; turn++) {
        double shift = base + 360 * turn;
        if (lon_visible(w + shift, e + shift))
            ring_path(ring, shift, min_step);
    }
}

void land()
{
    // Ring bounds and points in the land table are int16 values in units of 1/land_unit degree.
    const land_scale &scale = land_scales[model.view.land_scale];
    const map_view &v = model.view;
    // One ring holds each land ring in turn; its count is reset before each one is filled.
    static geo_ring ring;
    out_fmt("<path fill=\"%s\" stroke=\"%s\" stroke-width=\"0.6\" fill-rule=\"evenodd\" d=\"", land_colour,
            coast_colour);
    for (int r = 0; r < scale.ring_count; r++) {
        const land_ring &lr = scale.rings[r];
        double w = static_cast<double>(lr.min_x) / land_unit, e = static_cast<double>(lr.max_x) / land_unit;
        double s = static_cast<double>(lr.min_y) / land_unit, n = static_cast<double>(lr.max_y) / land_unit;
        // Rings lying wholly above or below the view are skipped before any point is read.
        if (n < v.lat_lo || s > v.lat_hi)
            continue;
        bool any = false;
        for (int turn = -1; turn <= 1; turn++)
            any = any || lon_visible(w + 360 * turn, e + 360 * turn);
        if (!any)
            continue;
        // Such a ring would not fit a geo_ring, so its longitudes are unwrapped here, point by
        // point, for each visible turn.
        if (lr.count > ring_cap) {
            // Larger than a region's ring: drawn straight from the table.
            for (int turn = -1; turn <= 1; turn++) {
                if (!lon_visible(w + 360 * turn, e + 360 * turn))
                    continue;
                double lx = 0, ly = 0, prev = 0, wrap = 0;
                for (int i = 0; i < lr.count; i++) {
                    const int16_t *p = scale.points + 2 * (lr.first + i);
                    double lon = static_cast<double>(p[0]) / land_unit;
                    // A step of more than 180 degrees between neighbours is taken as a crossing of
                    // the seam. For example, 179.9 followed by -179.9 differs by -359.8, so wrap
                    // becomes +360 and the point is placed at 180.1.
                    if (i > 0 && lon + wrap - prev > 180)
                        wrap -= 360;
                    else if (i > 0 && lon + wrap - prev < -180)
                        wrap += 360;
                    prev = lon + wrap;
                    double x = px(prev + 360 * turn);
                    double y = py(static_cast<double>(p[1]) / land_unit);
                    // Points within 0.7 px of the last one drawn are dropped, except the first and
                    // the last.
                    if (i > 0 && i + 1 < lr.count && std::fabs(x - lx) < 0.7 && std::fabs(y - ly) < 0.7)
                        continue;
                    out_str(i == 0 ? "M" : "L");
                    out_xy(x, y);
                    lx = x, ly = y;
                }
                out_str("Z");
            }
            continue;
        }
        // Rings cut at the 180th meridian jump from one side to the other:
        // joined up again, they run on past it.
        ring.count = 0;
        for (int i = 0; i < lr.count; i++) {
            const int16_t *p = scale.points + 2 * (lr.first + i);
            ring_add(ring, {static_cast<double>(p[0]) / land_unit, static_cast<double>(p[1]) / land_unit});
        }
        // Land is placed by whole turns of 360 with no base_shift, and each of the three turns is
        // tested against the view.
        for (int turn = -1; turn <= 1; turn++)
            if (lon_visible(w + 360 * turn, e + 360 * turn))
                ring_path(ring, 360 * turn, 0.7);
    }
    out_str("\"/>\n");
}

// A step for the graticule that gives a few lines across span degrees.
double grid_step(double span)
{
    // This picks the first step that fits the span at most 8 times; a span of 37 degrees gives 5,
    // since 37/2 = 18.5 but 37/5 = 7.4. Any span over 720 degrees falls through to 90.
    static const double steps[] = {0.01, 0.02, 0.05, 0.1, 0.2, 0.25, 0.5, 1, 2, 5, 10, 15, 30, 45, 90};
    for (double s : steps)
        if (span / s <= 8)
            return s;
    return 90;
}

// For example, a step of 2 gets 0 decimals, a step of 0.5 gets 1, and a step of 0.05 gets 2.
int decimals_of(double step) { return step >= 1 ? 0 : step >= 0.1 ? 1 : 2; }

void degree_label(double value, double step, const char *pos, const char *neg, bool lon)
{
    if (lon) {
        // Longitudes are folded into -180..180 for the label: 190 gives fmod(730, 360) - 180 =
        // -170, shown as 170 W. The value -180 becomes 180, and neither 0 nor 180 gets a
        // hemisphere letter.
        value = std::fmod(value + 540, 360) - 180;
        if (std::fabs(value + 180) < 1e-9)
            value = 180;
    }
    const char *hemisphere = std::fabs(value) < 1e-9 || std::fabs(std::fabs(value) - 180) < 1e-9 ? "" : value > 0 ? pos : neg;
    out_num(std::fabs(value), decimals_of(step));
    out_str("\xC2\xB0");
    out_str(hemisphere);
}

void graticule()
{
    const map_view &v = model.view;
    double lat_step = grid_step(v.lat_hi - v.lat_lo);
    // The longitude span is weighted by cos_mid so longitude lines fall at about the page spacing
    // of latitude lines. The 0.5 floor limits their number near the poles: a 100-degree span at
    // cos_mid 0.2 is stepped as 50 degrees (step 10), not 20 (step 5).
    double lon_step = grid_step((v.lon_hi - v.lon_lo) * std::max(v.cos_mid, 0.5));
    out_fmt("<g stroke=\"%s\" stroke-width=\"0.5\" stroke-opacity=\"0.6\" fill=\"none\">\n", grid_colour);
    // The loop starts at the first multiple of the step at or above lat_lo. The 1e-9 lets a line
    // lying exactly on lat_hi survive the sums' rounding.
    for (double lat = std::ceil(v.lat_lo / lat_step) * lat_step; lat <= v.lat_hi + 1e-9; lat += lat_step) {
        out_str("<path d=\"M");
        out_xy(v.frame_x, py(lat));
        out_str("H");
        out_num(v.frame_x + v.frame_w, 1);
        out_str("\"/>\n");
    }
    for (double lon = std::ceil(v.lon_lo / lon_step) * lon_step; lon <= v.lon_hi + 1e-9; lon += lon_step) {
        out_str("<path d=\"M");
        out_xy(px(lon), v.frame_y);
        out_str("V");
        out_num(v.frame_y + v.frame_h, 1);
        out_str("\"/>\n");
    }
    out_str("</g>\n");
}

void graticule_labels()
{
    const map_view &v = model.view;
    double lat_step = grid_step(v.lat_hi - v.lat_lo);
    // The steps are worked out as in graticule, so each label sits on a drawn line.
    double lon_step = grid_step((v.lon_hi - v.lon_lo) * std::max(v.cos_mid, 0.5));
    out_str("<g font-size=\"11\" fill=\"#44505a\">\n");
    for (double lat = std::ceil(v.lat_lo / lat_step) * lat_step; lat <= v.lat_hi + 1e-9; lat += lat_step) {
        out_str("<text text-anchor=\"end\" x=\"");
        out_num(v.frame_x - 4, 1);
        out_str("\" y=\"");
        out_num(py(lat) + 4, 1);
        out_str("\">");
        degree_label(lat, lat_step, "N", "S", false);
        out_str("</text>\n");
    }
    double last = -1e9;
    for (double lon = std::ceil(v.lon_lo / lon_step) * lon_step; lon <= v.lon_hi + 1e-9; lon += lon_step) {
        double x = px(lon);
        if (x - last < 48)
            continue;
        last = x;
        out_str("<text text-anchor=\"middle\" x=\"");
        out_num(x, 1);
        out_str("\" y=\"");
        out_num(v.frame_y + v.frame_h + 15, 1);
        out_str("\">");
        degree_label(lon, lon_step, "E", "W", true);
        out_str("</text>\n");
    }
    out_str("</g>\n");
}

// Text with a pale halo under it, so that it reads over any colour.
void halo_text(double x, double y, const char *anchor, const char *style, const char *text)
{
    // The first pass draws a wide white stroke and the second the dark text over it, because SVG
    // paints later elements on top.
    for (int pass = 0; pass < 2; pass++) {
        out_str("<text x=\"");
        out_num(x, 1);
        out_str("\" y=\"");
        out_num(y, 1);
        out_fmt("\" text-anchor=\"%s\" %s %s>", anchor, style,
                pass == 0 ? "fill=\"#ffffff\" stroke=\"#ffffff\" stroke-width=\"3\" stroke-linejoin=\"round\""
                          : "fill=\"#1b1f23\"");
        out_xml(text);
        out_str("</text>\n");
    }
}

// Writes attributes only; the caller opens the element and closes it.
void region_style(const rule_rec &rec, bool open)
{
    bool pass = is_pass(rec);
    out_fmt("fill=\"%s\" fill-opacity=\"", pass ? pass_fill : drop_fill);
    out_num(region_opacity, 2);
    // A dashed outline marks an open sector, drawn out to open_outer_mi.
    out_fmt("\" stroke=\"%s\" stroke-width=\"1.2\"%s", pass ? pass_line : drop_line,
            open ? " stroke-dasharray=\"6 4\"" : "");
}

void rule_title(int i)
{
    // The title becomes the shape's tooltip in SVG viewers: "line N: " followed by the rule as
    // written.
    out_fmt("<title>line %u: ", static_cast<unsigned>(rule_table[i].line_no));
    out_xml(model.texts[i]);
    out_str("</title>");
}

// The compass direction code as a bearing.
double compass_bearing(const rule_rec &rec) { return (rec.args[0][0] - 1) * 45.0; }

void regions()
{
    // One ring is reused for every rule; region_of refills it each time.
    static geo_ring ring;
    for (int i = 0; i < model.rules; i++) {
        const rule_rec &rec = rule_table[i];
        const char *why;
        int r = region_of(i, model.view.open_outer_mi, ring, &why);
        // A sector is open unless float argument 4 is greater than 0; NaN also counts as open,
        // since the comparison is false for it. labels applies the same test.
        bool open = rec.kind == kind_sector && !(rule_get_float(rec, 4) > 0);
        switch (r) {
        case region_area:
        case region_area_flat:
            out_str("<path ");
            region_style(rec, open);
            out_str(" stroke-linejoin=\"round\" d=\"");
            // A min_step of 0 keeps every point of a region's outline.
            ring_copies(ring, 0);
            out_str("\">");
            rule_title(i);
            out_str("</path>\n");
            break;
        case region_line: {
            // One shift, worked out from both ends, moves the whole line, so it is never split
            // across the seam.
            double shift = base_shift(ring.pts[0].lon, ring.pts[1].lon);
            out_str("<path ");
            region_style(rec, false);
            out_str(" stroke-width=\"3\" d=\"M");
            out_xy(px(ring.pts[0].lon + shift), py(ring.pts[0].lat));
            out_str("L");
            out_xy(px(ring.pts[1].lon + shift), py(ring.pts[1].lat));
            out_str("\">");
            rule_title(i);
            out_str("</path>\n");
            break;
        }
        case region_point: {
            double shift = base_shift(ring.pts[0].lon, ring.pts[0].lon);
            double x = px(ring.pts[0].lon + shift), y = py(ring.pts[0].lat);
            out_fmt("<g stroke=\"%s\" fill=\"%s\">", is_pass(rec) ? pass_line : drop_line,
                    is_pass(rec) ? pass_fill : drop_fill);
            rule_title(i);
            // Codes 1..8 become bearings of (code - 1) * 45 degrees; code 3 gives 90, due east.
            // Any other code draws only the dot.
            if (rec.kind == kind_compass && rec.args[0][0] >= 1 && rec.args[0][0] <= 8) {
                // An arrow from the point in its direction, on the page.
                double b = deg_to_rad(compass_bearing(rec));
                // Page y grows downward, so a bearing of 0 (north) gives dy = -1. The shaft is 44
                // px long; the head's tip lies 4 px beyond its end, and its base 8 px back and 6
                // px to each side.
                double dx = std::sin(b), dy = -std::cos(b);
                double tx = x + dx * 44, ty = y + dy * 44;
                out_str("<path stroke-width=\"2.5\" fill=\"none\" d=\"M");
                out_xy(x, y);
                out_str("L");
                out_xy(tx, ty);
                out_str("\"/><path stroke-width=\"1\" d=\"M");
                out_xy(tx + dx * 4, ty + dy * 4);
                out_str("L");
                out_xy(tx - dx * 8 - dy * 6, ty - dy * 8 + dx * 6);
                out_str("L");
                out_xy(tx - dx * 8 + dy * 6, ty - dy * 8 - dx * 6);
                out_str("Z\"/>");
            }
            out_str("<circle r=\"4\" stroke-width=\"1.5\" cx=\"");
            out_num(x, 1);
            out_str("\" cy=\"");
            out_num(y, 1);
            out_str("\"/></g>\n");
            break;
        }
        default:
            break;
        }
    }
}

void labels()
{
    static geo_ring ring;
    for (int i = 0; i < model.rules; i++) {
        const rule_rec &rec = rule_table[i];
        const char *why;
        int r = region_of(i, model.view.open_outer_mi, ring, &why);
        // These are the two results for which regions draws nothing, so every drawn shape gets a
        // number. region_of is called again rather than its earlier result being kept.
        if (r == region_not_drawn || r == region_no_place)
            continue;
        geo_pt p = label_point(i);
        double shift = base_shift(p.lon, p.lon);
        double x = px(p.lon + shift), y = py(p.lat);
        char text[32];
        bool open = rec.kind == kind_sector && !(rule_get_float(rec, 4) > 0);
        std::snprintf(text, sizeof text, "%u%s", static_cast<unsigned>(rec.line_no), open ? " (open)" : "");
        // A compass label starts to the right of and above the dot, anchored at its start, rather
        // than centred on the dot.
        if (rec.kind == kind_compass)
            x += 8, y -= 6;
        // A label whose place is off the map still shows, at its edge.
        const map_view &v = model.view;
        // The 12 px and 10/8 px margins keep the clamped label inside the frame's clip.
        x = std::clamp(x, v.frame_x + 12, v.frame_x + v.frame_w - 12);
        y = std::clamp(y, v.frame_y + 10, v.frame_y + v.frame_h - 8);
        // The baseline is moved 4 px down so the text's middle sits near the point.
        halo_text(x, y + 4, rec.kind == kind_compass ? "start" : "middle", "font-size=\"12\" font-weight=\"bold\"",
                  text);
    }
}

void station()
{
    if (!model.station)
        return;
    const geo_pt &p = model.station_pt;
    // The station is drawn once, at the turn nearest the map's middle, like a rule's point.
    double shift = base_shift(p.lon, p.lon);
    double x = px(p.lon + shift), y = py(p.lat);
    out_str("<g><title>station</title><circle r=\"6\" fill=\"#ffffff\" stroke=\"#1b1f23\" stroke-width=\"2\" cx=\"");
    out_num(x, 1);
    out_str("\" cy=\"");
    out_num(y, 1);
    out_str("\"/><circle r=\"2.5\" fill=\"#1b1f23\" cx=\"");
    out_num(x, 1);
    out_str("\" cy=\"");
    out_num(y, 1);
    out_str("\"/></g>\n");
}

void scale_bar()
{
    const map_view &v = model.view;
    // Miles per pixel along the middle parallel.
    double mi_per_px = miles_per_degree / v.k;
    // The bar aims at a fifth of the frame's width, rounded down to 1, 2 or 5 times a power of
    // ten. For example, with frame_w 900 and 0.5 mi per px, the target is 90, unit 10 and miles
    // 50, which gives a bar 100 px long.
    double target = v.frame_w / 5 * mi_per_px;
    double unit = std::pow(10, std::floor(std::log10(target)));
    double miles = unit;
    for (double m : {1.0, 2.0, 5.0})
        if (m * unit <= target)
            miles = m * unit;
    double len = miles / mi_per_px;
    double x = v.frame_x + 14, y = v.frame_y + v.frame_h - 18;
    out_str("<g><rect fill=\"#ffffff\" fill-opacity=\"0.8\" x=\"");
    out_num(x - 8, 1);
    out_str("\" y=\"");
    out_num(y - 20, 1);
    out_str("\" width=\"");
    out_num(len + 16, 1);
    out_str("\" height=\"30\"/><path fill=\"none\" stroke=\"#1b1f23\" stroke-width=\"1.5\" d=\"M");
    out_xy(x, y - 5);
    out_str("V");
    out_num(y, 1);
    out_str("H");
    out_num(x + len, 1);
    out_str("V");
    out_num(y - 5, 1);
    out_str("\"/><text font-size=\"11\" fill=\"#1b1f23\" text-anchor=\"middle\" x=\"");
    out_num(x + len / 2, 1);
    out_str("\" y=\"");
    out_num(y - 8, 1);
    out_str("\">");
    // 50 is labelled "50", 0.5 as "0.5" and 0.05 as "0.05".
    out_num(miles, miles < 1 ? (miles < 0.1 ? 2 : 1) : 0);
    out_str(" mi</text></g>\n");
}

void north_arrow()
{
    const map_view &v = model.view;
    // The arrow always points up the page, since this projection keeps north up. It sits in the
    // frame's top right corner.
    double x = v.frame_x + v.frame_w - 26, y = v.frame_y + 16;
    out_str("<g><path fill=\"#1b1f23\" d=\"M");
    out_xy(x, y);
    out_str("L");
    out_xy(x + 8, y + 26);
    out_str("L");
    out_xy(x, y + 20);
    out_str("L");
    out_xy(x - 8, y + 26);
    out_str("Z\"/><text font-size=\"12\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"#1b1f23\" x=\"");
    out_num(x, 1);
    out_str("\" y=\"");
    out_num(y + 40, 1);
    out_str("\">N</text></g>\n");
}

// The legend, from its top; returns where it ends.
double legend_y;
// legend runs twice: first with legend_dry set, only moving legend_y on by line_h for each line,
// and then for real. Both passes step through the same lines, so the height found in the first
// matches what the second draws.
bool legend_dry; // only measuring

// legend_y is the text's baseline; each line moves it down 16 px.
void legend_line(const char *style, const char *text, double indent = 0)
{
    if (legend_dry) {
        legend_y += line_h;
        return;
    }
    out_str("<text x=\"");
    out_num(legend_x + indent, 1);
    out_str("\" y=\"");
    out_num(legend_y, 1);
    out_fmt("\" %s>", style);
    out_xml(text);
    out_str("</text>\n");
    legend_y += line_h;
}

void swatch(const char *fill, double opacity, const char *stroke, const char *text)
{
    if (legend_dry) {
        legend_y += line_h;
        return;
    }
    // The swatch sits 10 px above the baseline, and its text is indented 24 px to clear it.
    out_fmt("<rect width=\"16\" height=\"11\" fill=\"%s\" fill-opacity=\"", fill);
    out_num(opacity, 2);
    out_fmt("\" stroke=\"%s\" x=\"", stroke);
    out_num(legend_x, 1);
    out_str("\" y=\"");
    out_num(legend_y - 10, 1);
    out_str("\"/>");
    legend_line("", text, 24);
}

// A rule's line, cut to what the legend has room for.
void short_text(char *out, size_t size, const char *text, size_t keep)
{
    // keep counts bytes, not characters. For example, a 50-byte text with keep 34 becomes 34 bytes
    // plus "...". If byte 34 continues a 2-byte character that began at byte 33, the cut moves
    // back to 33. Every caller's buffer leaves room beyond keep for the dots.
    while (*text == ' ' || *text == '\t')
        text++;
    std::snprintf(out, size, "%s", text);
    if (std::strlen(out) > keep) {
        // Cut at a character's start, not inside a UTF-8 sequence.
        size_t cut = keep;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            cut--;
        std::snprintf(out + cut, size - cut, "...");
    }
}

// Rule i's kind of shape, as the legend counts and lists them.
int legend_region(int i, const char **why)
{
    // Only the result and why are wanted; the ring is a scratch buffer shared by every call.
    static geo_ring ring;
    return region_of(i, model.view.open_outer_mi, ring, why);
}

// How many rules pass, and how many are drawn, placed by call sign or not
// drawn.
struct rule_counts {
    int pass, areas, calls, not_drawn;
};

rule_counts count_rules()
{
    rule_counts n = {0, 0, 0, 0};
    for (int i = 0; i < model.rules; i++) {
        const char *why;
        int r = legend_region(i, &why);
        // is_pass adds 0 or 1. "areas" counts every drawn result, points and lines included.
        n.pass += is_pass(rule_table[i]);
        n.areas += r != region_not_drawn && r != region_no_place;
        n.calls += r == region_no_place;
        n.not_drawn += r == region_not_drawn;
    }
    return n;
}

void legend_title(const map_source &src)
{
    char text[400];
    // The title is cut to 34 bytes, so a long path ends in "...".
    std::snprintf(text, sizeof text, "Rules of %s", src.rules_file);
    char shown[80];
    short_text(shown, sizeof shown, text, 34);
    legend_line("font-size=\"15\" font-weight=\"bold\"", shown);
}

void legend_counts(const rule_counts &n)
{
    char text[400];
    std::snprintf(text, sizeof text, "%d rules: %d pass, %d drop", model.rules, n.pass, model.rules - n.pass);
    legend_line("", text);
    std::snprintf(text, sizeof text, "%d drawn, %d by call sign, %d not drawn", n.areas, n.calls, n.not_drawn);
    legend_line("", text);
    std::snprintf(text, sizeof text, "Any other packet: %s (implicit rule)",
                  conf_image.implicit_action == 0x64 ? "drop" : "pass");
    legend_line("", text);
}

// Where the check stopped, when it did.
void legend_failure(const map_source &src)
{
    // Nothing is written when the whole file was checked. failed_line is 0 when the reading never
    // began, which gives the second wording.
    if (src.check_passed)
        return;
    char text[400];
    if (src.failed_line > 0)
        std::snprintf(text, sizeof text, "The check failed at line %d:", src.failed_line);
    else
        std::snprintf(text, sizeof text, "The file could not be read:");
    legend_line("fill=\"#99200f\" font-weight=\"bold\"", text);
    legend_line("fill=\"#99200f\"", "only the rules before it are shown");
}

void legend_key()
{
    // Each 6-px gap between sections is added in both passes, since legend_y moves whether or not
    // anything is drawn.
    legend_y += 6;
    swatch(pass_fill, region_opacity, pass_line, "pass region");
    swatch(drop_fill, region_opacity, drop_line, "drop region");
    swatch(land_colour, 1, coast_colour, "land");
    swatch(sea_colour, 1, grid_colour, "sea");
    legend_y += 6;
    legend_line("", "Circles: radius in miles, on the sphere.");
    legend_line("", "Sectors: ranges in miles (assumed),");
    legend_line("", "bearings clockwise from true north;", 10);
    legend_line("", "(open): no outer range, drawn to the edge.", 10);
    legend_line("", "Compass: the point and an arrow; the device", 0);
    legend_line("", "decides what lies \"in\" that direction.", 10);
}

// The station's position and its file, or why there is none.
void legend_station(const map_source &src)
{
    char text[400];
    char shown[80];
    if (model.station) {
        char lat[32], lon[32];
        format_num(lat, sizeof lat, model.station_pt.lat, 5);
        format_num(lon, sizeof lon, model.station_pt.lon, 5);
        std::snprintf(text, sizeof text, "Station (circled dot): %s, %s", lat, lon);
        legend_line("", text);
        // With no station file name, the line reads just "from ".
        std::snprintf(text, sizeof text, "from %s", src.station_file ? src.station_file : "");
        short_text(shown, sizeof shown, text, 44);
        legend_line("", shown, 10);
    } else {
        legend_line("", "No station position:");
        short_text(shown, sizeof shown, src.no_station_why, 44);
        legend_line("", shown, 10);
    }
}

// Each rule that has a place but no shape, and why.
void legend_not_drawn(const rule_counts &n)
{
    if (n.not_drawn == 0)
        return;
    char text[400];
    char shown[80];
    legend_y += 6;
    legend_line("font-weight=\"bold\"", "Not drawn:");
    for (int i = 0; i < model.rules; i++) {
        // This starts as an empty string, since region_of sets why only for region_not_drawn.
        const char *why = "";
        if (legend_region(i, &why) != region_not_drawn)
            continue;
        // Each rule that is not drawn takes two lines: its line number, action and command, then
        // the reason indented further.
        std::snprintf(text, sizeof text, "line %u, %s %s:", static_cast<unsigned>(rule_table[i].line_no),
                      action_name(rule_table[i]), rule_cmd_name(rule_table[i].kind));
        legend_line("font-size=\"11\"", text, 6);
        short_text(shown, sizeof shown, why, 48);
        legend_line("font-size=\"11\"", shown, 16);
    }
}

// Each rule by call sign, as written.
void legend_by_call(const rule_counts &n)
{
    if (n.calls == 0)
        return;
    char text[400];
    legend_y += 6;
    legend_line("font-weight=\"bold\"", "By call sign (no place):");
    for (int i = 0; i < model.rules; i++) {
        const char *why;
        if (legend_region(i, &why) != region_no_place)
            continue;
        char line[300];
        short_text(line, sizeof line, model.texts[i], 40);
        std::snprintf(text, sizeof text, "%u: %s", static_cast<unsigned>(rule_table[i].line_no), line);
        legend_line("font-size=\"11\"", text, 6);
    }
}

void legend()
{
    const map_source &src = *model.source;
    // Both passes start at 40 and run the sections in the same order; any section added must keep
    // to that order.
    legend_y = 40;
    legend_title(src);
    rule_counts counts = count_rules();
    legend_counts(counts);
    legend_failure(src);
    legend_key();
    legend_station(src);
    legend_not_drawn(counts);
    legend_by_call(counts);
    legend_y += 6;
    // The attribution always comes last, after every optional section.
    legend_line("font-size=\"10\" fill=\"#5a6670\"", "Land: Natural Earth (public domain).");
}

// The frame's place and size, as the attributes of a rect after its x.
void frame_box(const map_view &v)
{
    // Writes the four values and the quotes between them; the caller supplies the quote before x
    // and the one after the height.
    out_num(v.frame_x, 1);
    out_str("\" y=\"");
    out_num(v.frame_y, 1);
    out_str("\" width=\"");
    out_num(v.frame_w, 1);
    out_str("\" height=\"");
    out_num(v.frame_h, 1);
}

} // namespace

void draw_svg()
{
    const map_view &v = model.view;
    // The legend's height first: it may make the page taller than the map.
    legend_dry = true;
    legend();
    legend_dry = false;
    // The height is the frame's bottom plus 40, leaving room for the longitude labels 15 px below,
    // or the legend's end plus 10, whichever is greater. For example, a frame ending at 700 gives
    // 740, but a legend ending at 812.3 gives 822.3, rounded up to 823.
    double page_h = std::max(v.frame_y + v.frame_h + 40, legend_y + 10);
    page_h = std::ceil(page_h);
    out_str("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out_str("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    out_num(page_w, 0);
    out_str("\" height=\"");
    out_num(page_h, 0);
    out_str("\" viewBox=\"0 0 ");
    out_num(page_w, 0);
    out_str(" ");
    out_num(page_h, 0);
    out_str("\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\" font-size=\"12\">\n");
    out_str("<title>");
    out_str("Rules of ");
    out_xml(model.source->rules_file);
    out_str("</title>\n");
    // The projection, for whoever wants to place a point on the picture.
    out_str("<metadata id=\"projection\">equirectangular: x = ");
    out_num(v.frame_x, 1);
    out_str(" + (lon - ");
    out_num(v.lon_lo, 6);
    out_str(") * ");
    out_num(v.cos_mid * v.k, 6);
    out_str("; y = ");
    out_num(v.frame_y, 1);
    out_str(" + (");
    out_num(v.lat_hi, 6);
    out_str(" - lat) * ");
    out_num(v.k, 6);
    out_str("</metadata>\n");
    out_str("<defs><clipPath id=\"frame\"><rect x=\"");
    frame_box(v);
    out_str("\"/></clipPath></defs>\n");
    // The page background covers everything, including the space under the legend.
    out_str("<rect width=\"100%\" height=\"100%\" fill=\"#fbfbf8\"/>\n");
    // Everything inside the frame is clipped to it, so shifted copies of land and regions never
    // spill onto the legend. Land, grid, regions, station and labels are drawn in that order, each
    // painting over the last.
    out_str("<g clip-path=\"url(#frame)\">\n");
    out_fmt("<rect fill=\"%s\" x=\"", sea_colour);
    frame_box(v);
    out_str("\"/>\n");
    land();
    graticule();
    regions();
    station();
    labels();
    out_str("</g>\n");
    // The border comes after the clipped group, so no fill covers it.
    out_str("<rect fill=\"none\" stroke=\"#44505a\" stroke-width=\"1\" x=\"");
    frame_box(v);
    out_str("\"/>\n");
    // The degree labels, scale bar and north arrow are drawn outside the clip group, and the
    // longitude labels sit below the frame's edge.
    graticule_labels();
    scale_bar();
    north_arrow();
    // The real pass draws the legend, starting again from 40.
    legend();
    out_str("</svg>\n");
}

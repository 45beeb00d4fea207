#include "map/map_geo.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// A ring on one side of the meridian x = cut, as chains between crossings.
struct crossing {
    double lat;
    int chain;  // the chain it begins or ends
    bool entry; // the boundary enters the kept side here
};

constexpr int crossing_cap = 64;
struct chain_set {
    int chains;
    crossing cross[crossing_cap];
    int first[crossing_cap / 2 + 1]; // each chain's first point in pts
    int count[crossing_cap / 2 + 1];
    double entry_lat[crossing_cap / 2 + 1];
    double exit_lat[crossing_cap / 2 + 1];
    int npts;
    geo_pt pts[ring_cap * 2];
};

chain_set chains;

double cross_lat(geo_pt a, geo_pt b, double cut)
{
    double t = (cut - a.lon) / (b.lon - a.lon);
    return a.lat + t * (b.lat - a.lat);
}

bool kept(const geo_pt &p, double cut, bool keep_left) { return keep_left ? p.lon < cut : p.lon > cut; }

// Points on the meridian itself are moved off it by a hair, to the side that
// is dropped: every crossing is then a clean one.
void move_off_cut(const geo_ring &ring, double cut, bool keep_left, geo_ring &work)
{
    work.count = ring.count;
    for (int i = 0; i < ring.count; i++) {
        work.pts[i] = ring.pts[i];
        if (work.pts[i].lon == cut)
            work.pts[i].lon += keep_left ? 1e-9 : -1e-9;
    }
}

// The first point on the dropped side, or -1 when there is none.
int first_dropped(const geo_ring &work, double cut, bool keep_left)
{
    for (int i = 0; i < work.count; i++)
        if (!kept(work.pts[i], cut, keep_left))
            return i;
    return -1;
}

// The ring walked from a dropped point, its kept stretches into chains and
// their crossings into chains.cross: their number in *ncross. False when
// there are more than the set holds.
bool build_chains(const geo_ring &work, int start, double cut, bool keep_left, int *ncross)
{
    chains.chains = 0;
    chains.npts = 0;
    *ncross = 0;
    bool inside = false;
    for (int k = 0; k < work.count; k++) {
        const geo_pt &a = work.pts[(start + k) % work.count];
        const geo_pt &b = work.pts[(start + k + 1) % work.count];
        bool ka = kept(a, cut, keep_left), kb = kept(b, cut, keep_left);
        if (ka == kb) {
            if (kb && inside)
                chains.pts[chains.npts++] = b;
            continue;
        }
        if (*ncross + 1 >= crossing_cap)
            return false;
        double lat = cross_lat(a, b, cut);
        int c = chains.chains;
        if (kb) { // entering
            chains.first[c] = chains.npts;
            chains.entry_lat[c] = lat;
            chains.pts[chains.npts++] = {cut, lat};
            chains.pts[chains.npts++] = b;
            chains.cross[(*ncross)++] = {lat, c, true};
            inside = true;
        } else {
            chains.pts[chains.npts++] = {cut, lat};
            chains.count[c] = chains.npts - chains.first[c];
            chains.exit_lat[c] = lat;
            chains.cross[(*ncross)++] = {lat, c, false};
            chains.chains++;
            inside = false;
        }
    }
    return true;
}

// Along the meridian the polygon's inside is every other interval between
// the crossings, bottom to top: an exit joins the entry it shares an
// interval with. False when the ring is not a simple one.
bool pair_crossings(int ncross, int next_of[])
{
    std::sort(chains.cross, chains.cross + ncross,
              [](const crossing &x, const crossing &y) { return x.lat < y.lat; });
    for (int i = 0; i + 1 < ncross; i += 2) {
        const crossing &lo = chains.cross[i], &hi = chains.cross[i + 1];
        if (lo.entry == hi.entry)
            return false;
        if (lo.entry)
            next_of[hi.chain] = lo.chain;
        else
            next_of[lo.chain] = hi.chain;
    }
    return true;
}

// Each loop of chains as one piece, appended to out from *n on. False when
// they do not fit.
bool join_chains(const int next_of[], geo_ring *out, int out_cap, int *n)
{
    bool used[crossing_cap / 2 + 1] = {};
    for (int c = 0; c < chains.chains; c++) {
        if (used[c])
            continue;
        if (*n >= out_cap)
            return false;
        geo_ring &piece = out[(*n)++];
        piece.count = 0;
        int k = c;
        do {
            used[k] = true;
            for (int i = 0; i < chains.count[k]; i++) {
                if (piece.count >= ring_cap)
                    return false;
                piece.pts[piece.count++] = chains.pts[chains.first[k] + i];
            }
            k = next_of[k];
        } while (k != c && !used[k]);
    }
    return true;
}

// The pieces of ring on the side x < cut (keep_left) or x > cut, appended to
// out from *n on. False when they do not fit.
bool clip_side(const geo_ring &ring, double cut, bool keep_left, geo_ring *out, int out_cap, int *n)
{
    static geo_ring work;
    move_off_cut(ring, cut, keep_left, work);
    int start = first_dropped(work, cut, keep_left);
    if (start < 0) { // wholly on the kept side
        if (*n >= out_cap)
            return false;
        ring_copy(out[(*n)++], work);
        return true;
    }
    int ncross = 0;
    if (!build_chains(work, start, cut, keep_left, &ncross))
        return false;
    int next_of[crossing_cap / 2 + 1] = {};
    if (!pair_crossings(ncross, next_of))
        return false;
    return join_chains(next_of, out, out_cap, n);
}

} // namespace

double deg_to_rad(double degrees) { return degrees * pi / 180.0; }
double rad_to_deg(double radians) { return radians * 180.0 / pi; }

geo_pt geo_dest(geo_pt start, double bearing, double miles)
{
    double d = miles / earth_radius_mi;
    double lat1 = deg_to_rad(start.lat), theta = deg_to_rad(bearing);
    double s = std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(theta);
    double lat2 = std::asin(std::clamp(s, -1.0, 1.0));
    double dlon = std::atan2(std::sin(theta) * std::sin(d) * std::cos(lat1), std::cos(d) - std::sin(lat1) * s);
    return {start.lon + rad_to_deg(dlon), rad_to_deg(lat2)};
}

double geo_miles(geo_pt a, geo_pt b)
{
    double p1 = deg_to_rad(a.lat), p2 = deg_to_rad(b.lat);
    double dp = p2 - p1, dl = deg_to_rad(b.lon - a.lon);
    double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * earth_radius_mi * std::asin(std::min(1.0, std::sqrt(h)));
}

bool ring_add(geo_ring &ring, geo_pt p)
{
    if (ring.count >= ring_cap)
        return false;
    if (ring.count > 0) {
        double prev = ring.pts[ring.count - 1].lon;
        while (p.lon - prev > 180)
            p.lon -= 360;
        while (p.lon - prev < -180)
            p.lon += 360;
    }
    ring.pts[ring.count++] = p;
    return true;
}

void ring_copy(geo_ring &to, const geo_ring &from)
{
    to.count = from.count;
    std::copy(from.pts, from.pts + from.count, to.pts);
}

double ring_area2(const geo_ring &ring)
{
    double sum = 0;
    for (int i = 0; i < ring.count; i++) {
        const geo_pt &a = ring.pts[i], &b = ring.pts[(i + 1) % ring.count];
        sum += a.lon * b.lat - b.lon * a.lat;
    }
    return sum;
}

void ring_reverse(geo_ring &ring) { std::reverse(ring.pts, ring.pts + ring.count); }

void ring_make_ccw(geo_ring &ring)
{
    if (ring_area2(ring) < 0)
        ring_reverse(ring);
}

void ring_shift(geo_ring &ring, double degrees)
{
    for (int i = 0; i < ring.count; i++)
        ring.pts[i].lon += degrees;
}

void ring_bounds(const geo_ring &ring, double *min_lon, double *min_lat, double *max_lon, double *max_lat)
{
    *min_lon = *min_lat = 1e300;
    *max_lon = *max_lat = -1e300;
    for (int i = 0; i < ring.count; i++) {
        *min_lon = std::min(*min_lon, ring.pts[i].lon);
        *max_lon = std::max(*max_lon, ring.pts[i].lon);
        *min_lat = std::min(*min_lat, ring.pts[i].lat);
        *max_lat = std::max(*max_lat, ring.pts[i].lat);
    }
}

int ring_split(const geo_ring &ring, geo_ring *out, int out_cap)
{
    static geo_ring moved;
    ring_copy(moved, ring);
    double lo, la, hi, ha;
    ring_bounds(moved, &lo, &la, &hi, &ha);
    // Its middle into -180..180: it then reaches at most one turn either way.
    double turns = std::floor(((lo + hi) / 2 + 180) / 360);
    ring_shift(moved, -turns * 360);
    ring_bounds(moved, &lo, &la, &hi, &ha);
    int n = 0;
    if (lo >= -180 && hi <= 180) {
        if (out_cap < 1)
            return -1;
        ring_copy(out[n++], moved);
    } else {
        static geo_ring window[8];
        for (int w = -1; w <= 1; w++) {
            double west = -180 + 360 * w, east = west + 360;
            if (hi <= west || lo >= east)
                continue;
            int nw = 0;
            if (!clip_side(moved, east, true, window, 8, &nw))
                return -1;
            for (int i = 0; i < nw; i++) {
                int before = n;
                if (!clip_side(window[i], west, false, out, out_cap, &n))
                    return -1;
                for (int j = before; j < n; j++)
                    ring_shift(out[j], -360.0 * w);
            }
        }
    }
    for (int i = 0; i < n; i++)
        ring_make_ccw(out[i]);
    return n;
}

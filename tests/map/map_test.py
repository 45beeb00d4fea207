"""The map of the rules (--map): the SVG as rendered by librsvg, the GeoJSON
checked with shapely, the failed check, and the names it refuses.

Run by pytest, with the utility from the shared fixtures.
"""
import json
import math
import os
import re
import subprocess
import xml.etree.ElementTree as ET

import pytest
from shapely.geometry import Point, shape
from shapely.ops import transform

EXE = None
HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURES = os.path.join(HERE, "fixtures")
R = 3958.8  # miles

PASS_RULES = ["pass", "drop"]


@pytest.fixture(autouse=True)
def programs(exe):
    global EXE
    EXE = exe


def run(*args, cwd=None):
    return subprocess.run([EXE, *args], stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                          cwd=cwd or FIXTURES)


def draw(tmp_path, rules, out_name, config=None):
    out = tmp_path / out_name
    args = ["--check-rules", rules]
    if config:
        args += ["--check-config", config]
    r = run(*args, "--map", str(out))
    return r, out


def dest(lat, lon, bearing, miles):
    """The point at a distance and bearing on the sphere."""
    d = miles / R
    p1, l1, t = math.radians(lat), math.radians(lon), math.radians(bearing)
    p2 = math.asin(math.sin(p1) * math.cos(d) + math.cos(p1) * math.sin(d) * math.cos(t))
    l2 = l1 + math.atan2(math.sin(t) * math.sin(d) * math.cos(p1), math.cos(d) - math.sin(p1) * math.sin(p2))
    lon2 = (math.degrees(l2) + 540) % 360 - 180
    return math.degrees(p2), lon2


def spherical_area(geom):
    """Area in square miles of a lon/lat geometry, through the cylindrical
    equal-area projection."""
    return transform(lambda x, y, z=None: (math.radians(x), math.sin(math.radians(y))), geom).area * R * R


def cap_area(miles):
    return 2 * math.pi * R * R * (1 - math.cos(miles / R))


# --- SVG ---------------------------------------------------------------------


def projection(svg_text):
    m = re.search(r"x = ([-\d.]+) \+ \(lon - ([-\d.]+)\) \* ([-\d.]+); y = ([-\d.]+) \+ \(([-\d.]+) - lat\) \* ([-\d.]+)",
                  svg_text)
    x0, lon0, kx, y0, lat0, ky = map(float, m.groups())
    return lambda lat, lon: (x0 + (lon - lon0) * kx, y0 + (lat0 - lat) * ky)


def render(svg, png):
    subprocess.run(["rsvg-convert", "-o", str(png), str(svg)], check=True, timeout=60)
    # Decoded with the standard library: rsvg-convert writes 8-bit RGB or RGBA.
    import struct
    import zlib
    data = png.read_bytes()
    pos, chunks, width, height = 8, [], 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6)
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    raw = zlib.decompress(b"".join(chunks))
    stride = width * bpp
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return lambda x, y: tuple(rows[int(round(y))][int(round(x)) * bpp:int(round(x)) * bpp + 3])


def close_to(colour, want, tolerance=6):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, want))


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def test_rendered_svg_shows_regions_land_sea_and_every_line(tmp_path):
    r, out = draw(tmp_path, "channel.rules", "map.svg", "channel.cfg")
    assert r.returncode == 0, r.stdout + r.stderr
    svg = out.read_text(encoding="utf-8")
    root = ET.fromstring(svg.encode())  # well-formed XML
    ns = "{http://www.w3.org/2000/svg}"
    assert root.tag == ns + "svg" and root.get("version") == "1.1"
    # Nothing fetched from elsewhere.
    assert not re.search(r"(href|src)\s*=|@import|url\((?!#)", svg)
    land = hex_colour(re.search(r'<path fill="(#[0-9a-f]{6})" stroke="#[0-9a-f]{6}" stroke-width="0.6"', svg).group(1))
    sea = hex_colour(re.search(r'<rect fill="(#[0-9a-f]{6})" x=', svg).group(1))
    pixel = render(out, tmp_path / "map.png")
    at = projection(svg)
    # The pass circle around London: green over land, at its centre.
    r_, g, b = pixel(*at(51.5, -7 / 60))
    assert g > r_ + 25 and g > b, (r_, g, b)
    # The drop circle around Amsterdam: red.
    r_, g, b = pixel(*at(52 + 22 / 60, 4.9))
    assert r_ > g + 25 and r_ > b + 25, (r_, g, b)
    # Far from every rule: the North Sea off East Anglia, and inland Kent.
    assert close_to(pixel(*at(52.45, 2.35)), sea), pixel(*at(52.45, 2.35))
    assert close_to(pixel(*at(51.18, 0.55)), land), pixel(*at(51.18, 0.55))
    texts = {"".join(t.itertext()).strip() for t in root.iter(ns + "text")}
    for line in (2, 3, 4, 6, 7):  # the regions and the compass
        assert str(line) in texts or f"{line} (open)" in texts, line
    legend = " ".join(texts)
    for line in (5, 8):  # the call-sign rules, listed
        assert re.search(rf"\b{line}: ", legend), line
    assert "miles (assumed)" in legend


def test_same_svg_on_standard_output_with_the_checks_on_standard_error(tmp_path):
    r, out = draw(tmp_path, "channel.rules", "map.svg", "channel.cfg")
    s = run("--check-rules", "channel.rules", "--check-config", "channel.cfg", "--map", "-")
    assert s.returncode == 0
    assert s.stdout == out.read_bytes()
    assert b"Rules processed 7, implicit 0" in s.stderr


def test_without_a_station_sectors_are_listed_as_not_drawn(tmp_path):
    r, out = draw(tmp_path, "channel.rules", "map.svg")
    assert r.returncode == 0
    svg = out.read_text(encoding="utf-8")
    assert "Not drawn:" in svg
    assert re.search(r">line 7, pass sector:</text>\n<text [^>]*>no station file \(give --check-config\)<", svg)


# --- GeoJSON -----------------------------------------------------------------


def features(tmp_path, rules, config=None, name="map.geojson"):
    r, out = draw(tmp_path, rules, name, config)
    data = json.loads(out.read_text(encoding="utf-8"))
    assert data["type"] == "FeatureCollection"
    return r, data["features"]


def by_line(feats):
    return {f["properties"]["line"]: f for f in feats if "line" in f["properties"]}


def outer_rings(geom):
    polys = [geom] if geom.geom_type == "Polygon" else list(geom.geoms)
    return [p.exterior for p in polys]


def test_geojson_geometries_valid_counter_clockwise_and_within_range(tmp_path):
    r, feats = features(tmp_path, "shapes.rules", "station.cfg")
    assert r.returncode == 0, r.stdout
    lines = by_line(feats)
    assert sorted(lines) == [2, 3, 4, 5, 6, 7, 8, 9, 10]
    for f in feats:
        p = f["properties"]
        if f["geometry"] is None:
            continue
        g = shape(f["geometry"])
        assert g.is_valid, p
        minx, miny, maxx, maxy = g.bounds
        assert -180 <= minx and maxx <= 180 and -90 <= miny and maxy <= 90, p
        if g.geom_type in ("Polygon", "MultiPolygon"):
            for ring in outer_rings(g):
                assert ring.is_ccw, p
    for line, kind in ((2, "circle"), (5, "rectangle"), (6, "compass"), (7, "sector"), (9, "source")):
        assert lines[line]["properties"]["kind"] == kind
        assert lines[line]["properties"]["action"] in PASS_RULES
        assert lines[line]["properties"]["text"].split()[1] in ("circle", "rectangle", "compass", "sector", "src")
    # Call-sign rules are kept, without a place.
    assert lines[9]["geometry"] is None and lines[9]["properties"]["text"] == "pass src W1AW-5"
    stations = [f for f in feats if f["properties"].get("kind") == "station"]
    assert len(stations) == 1 and stations[0]["geometry"]["coordinates"] == [-100.0, 40.0]


@pytest.mark.parametrize("line,miles,parts,pole", [
    (2, 100, 1, None),      # an ordinary circle
    (3, 100, 2, None),      # across the 180th meridian: split in two
    (4, 300, 1, 90),        # around the north pole
    (10, 200, 1, -90),      # around the south pole
])
def test_geojson_circle_area_split_and_poles(tmp_path, line, miles, parts, pole):
    r, feats = features(tmp_path, "shapes.rules", "station.cfg")
    f = by_line(feats)[line]
    g = shape(f["geometry"])
    assert g.is_valid
    assert len(outer_rings(g)) == parts
    assert abs(spherical_area(g) / cap_area(miles) - 1) < 0.01, spherical_area(g) / cap_area(miles)
    if parts == 2:
        xs = [x for ring in outer_rings(g) for x, _ in ring.coords]
        assert min(xs) >= -180 and max(xs) <= 180 and min(xs) == -180 and max(xs) == 180
    if pole is not None:
        ys = [y for _, y in outer_rings(g)[0].coords]
        assert pole in ys
        assert g.covers(Point(123, pole * 0.9999))


# A point known inside each kind, and one outside.
INSIDE_OUTSIDE = [
    (2, dest(10, 20, 45, 90), dest(10, 20, 45, 110)),
    (3, dest(-20, 179.5, 90, 80), dest(-20, 179.5, 90, 120)),     # inside beyond 180
    (5, (15, -70), (15, -59)),
    (7, dest(40, -100, 10, 20), dest(40, -100, 30, 20)),          # 350 to 20: 10 in, 30 out
    (7, dest(40, -100, 355, 39), dest(40, -100, 355, 41)),        # beyond the outer range
    (7, dest(40, -100, 0, 6), dest(40, -100, 0, 4)),              # inside the inner range
    (8, dest(40, -100, 130, 500), dest(40, -100, 170, 500)),      # open: far out still in
]


@pytest.mark.parametrize("line,inside,outside", INSIDE_OUTSIDE)
def test_geojson_points_inside_and_outside_each_kind(tmp_path, line, inside, outside):
    r, feats = features(tmp_path, "shapes.rules", "station.cfg")
    g = shape(by_line(feats)[line]["geometry"])
    assert g.contains(Point(inside[1], inside[0])), inside
    assert not g.contains(Point(outside[1], outside[0])), outside


def test_geojson_compass_and_open_sector_properties(tmp_path):
    r, feats = features(tmp_path, "shapes.rules", "station.cfg")
    lines = by_line(feats)
    assert lines[6]["geometry"] == {"type": "Point", "coordinates": [10.0, 30.0]}
    assert lines[6]["properties"]["direction"] == "SW"
    assert lines[8]["properties"]["open"] is True and lines[8]["properties"]["outer_mi"] is None
    assert lines[7]["properties"]["open"] is False and lines[7]["properties"]["range_unit"] == "miles (assumed)"


def test_sectors_without_a_station_have_no_geometry(tmp_path):
    r, feats = features(tmp_path, "shapes.rules")
    lines = by_line(feats)
    for line in (7, 8):
        assert lines[line]["geometry"] is None
        assert "check-config" in lines[line]["properties"]["not_drawn"]
    assert not [f for f in feats if f["properties"].get("kind") == "station"]


# --- A failed check, a wide rectangle ----------------------------------------


@pytest.mark.parametrize("name", ["map.geojson", "map.svg"])
def test_failed_check_maps_the_rules_before_the_failing_line(tmp_path, name):
    plain = run("--check-rules", "fifth.rules")
    r, out = draw(tmp_path, "fifth.rules", name)
    assert r.returncode == plain.returncode == 2
    assert r.stdout == plain.stdout  # the check says what it says without the map
    text = out.read_text(encoding="utf-8")
    if name.endswith(".geojson"):
        data = json.loads(text)
        assert [f["properties"]["line"] for f in data["features"]] == [1, 2, 3, 4]
        assert data["check"] == "failed at line 5"
    else:
        assert "The check failed at line 5:" in text
        assert "5 rules" not in text and "4 rules: 2 pass, 2 drop" in text


def test_wide_rectangle_warns_and_is_drawn_as_written(tmp_path):
    r, feats = features(tmp_path, "wide.rules")
    assert r.returncode == 0
    assert b"wide.rules:1: warning: wider than half the earth: were the corners meant to cross the 180th meridian?\n" \
        in r.stdout
    assert b"wide.rules:2:" not in r.stdout
    g = shape(by_line(feats)[1]["geometry"])
    assert g.bounds == (-170, 40, 170, 50)


# --- Names refused -----------------------------------------------------------


def test_refused_names_write_nothing(tmp_path):
    shared = tmp_path / "shared"
    shared.mkdir()
    victim = tmp_path / "victim.txt"
    victim.write_bytes(b"keep me\n")
    (shared / "map.svg").symlink_to(victim)
    (shared / "dangling.svg").symlink_to(tmp_path / "made-through-link.svg")
    cases = [
        (str(tmp_path / "no-such-folder" / "map.svg"), "its folder does not exist"),
        ("/dev/null.svg" if os.path.exists("/dev/null.svg") else None, None),
        (str(shared / "map.svg"), "it is a symbolic link"),
        (str(shared / "dangling.svg"), "it is a symbolic link"),
        (str(tmp_path), None),  # a folder: refused by its name first
    ]
    for name, why in cases:
        if name is None:
            continue
        r = run("--check-rules", "channel.rules", "--map", name)
        assert r.returncode == 2, name
        assert r.stdout == b"", name  # refused before the check ran
        if why:
            assert f"cannot write the map {name}: {why}".encode() in r.stderr, r.stderr
    assert victim.read_bytes() == b"keep me\n"
    assert not (tmp_path / "made-through-link.svg").exists()
    assert not (tmp_path / "no-such-folder").exists()


def test_device_is_refused_without_being_opened(tmp_path):
    # A device under a map's name: a link would be refused as a link, so the
    # device node itself is named, through a folder that holds one.
    dev = "/dev/null"
    r = subprocess.run([EXE, "--check-rules", os.path.join(FIXTURES, "channel.rules"), "--map", "null.svg"],
                       cwd=tmp_path, capture_output=True, timeout=60)
    assert r.returncode == 0  # an ordinary name still works
    node = tmp_path / "dev.svg"
    try:
        os.mknod(node, 0o666 | 0o020000, os.stat(dev).st_rdev)
    except PermissionError:
        pytest.skip("no permission to make a device node")
    r = run("--check-rules", "channel.rules", "--map", str(node))
    assert r.returncode == 2
    assert f"cannot write the map {node}: it is a device, not a file".encode() in r.stderr


@pytest.mark.parametrize("args,message", [
    (["--map", "x.svg"], b"option '--map' goes with --check-rules"),
    (["--check-config", "station.cfg", "--map", "x.svg"], b"option '--map' goes with --check-rules"),
    (["--check-rules", "channel.rules", "--check-rules", "fifth.rules", "--map", "x.svg"],
     b"give --check-rules once"),
    (["--check-rules", "channel.rules", "--map", "x.png"], b"writes FILE.svg, FILE.geojson or FILE.json"),
    (["--check-rules", "channel.rules", "--map"], b"option '--map' requires an argument"),
])
def test_refused_command_lines(tmp_path, args, message):
    r = run(*args, cwd=FIXTURES)
    assert r.returncode == 2
    assert message in r.stderr and b"Usage: diriduzede [OPTION]..." in r.stderr
    assert r.stdout == b""
    assert not os.path.exists(os.path.join(FIXTURES, "x.svg"))


def test_help_lists_the_option():
    r = run("--help")
    assert re.search(rb"^      --map=FILE +with --check-rules: draw its rules on a map \(\.svg, \.geojson\)$", r.stdout, re.M)


def test_manual_pages_explain_the_map():
    man = os.path.join(HERE, "..", "..", "man")
    page1 = open(os.path.join(man, "diriduzede.1"), encoding="utf-8").read()
    page5 = open(os.path.join(man, "diriduzede-rules.5"), encoding="utf-8").read()
    assert ".It Fl -map Ar file" in page1
    for words in ("miles (assumed)", "clockwise", "(open)", "an arrow", "180th", "GeoJSON", "symbolic link"):
        assert words in page1, words
    for words in ("miles (assumed)", "passes through north", "Fl -map", "wider than half the earth"):
        assert words in page5, words


def test_a_map_that_cannot_be_written_fails_the_run():
    with open("/dev/full", "wb") as full:
        r = subprocess.run([EXE, "--check-rules", "channel.rules", "--map", "-"], cwd=FIXTURES,
                           stdin=subprocess.DEVNULL, stdout=full, stderr=subprocess.PIPE, timeout=60)
    assert r.returncode == 2
    assert b"Rules processed 7, implicit 0" in r.stderr
    assert b"diriduzede: cannot write the map -: No space left on device\n" in r.stderr


def random_rules(seed, count):
    import random
    rnd = random.Random(seed)
    lines = []
    for _ in range(count):
        action = rnd.choice(PASS_RULES)
        lat = rnd.choice([rnd.uniform(-90, 90), rnd.choice([-90, 90, -89.99, 89.99, 0])])
        lon = rnd.choice([rnd.uniform(-180, 180), rnd.choice([-180, 180, 179.9, -179.9, 0])])
        kind = rnd.randrange(4)
        if kind == 0:
            miles = rnd.choice([rnd.uniform(0.01, 500), rnd.uniform(500, 13000)])
            lines.append(f"{action} circle {miles:.3f}, {lat:.4f}d, {lon:.4f}d")
        elif kind == 1:
            lat2, lon2 = rnd.uniform(-90, 90), rnd.uniform(-180, 180)
            lines.append(f"{action} rectangle {lat:.4f}d, {lon:.4f}d, {lat2:.4f}d, {lon2:.4f}d")
        elif kind == 2:
            a1, a2 = rnd.uniform(0, 360), rnd.uniform(0, 360)
            inner = rnd.choice([0, rnd.uniform(0, 300)])
            outer = rnd.choice(["", f", {inner + rnd.uniform(1, 3000):.3f}"])
            lines.append(f"{action} sector {a1:.3f}d, {a2:.3f}d, {inner:.3f}{outer}")
        else:
            lines.append(f"{action} compass {rnd.choice(['N', 'SE', 'w'])}, {lat:.4f}d, {lon:.4f}d")
    return lines


@pytest.mark.parametrize("seed,station", [(1, "0:00:00 000:00:00"), (2, "70:00:00 179:00:00"),
                                          (3, "-60:00:00 -170:00:00"), (4, "89:59:00 010:00:00")])
def test_random_rules_give_valid_geometry_and_a_picture(tmp_path, seed, station):
    (tmp_path / "r.rules").write_text("\n".join(random_rules(seed, 60)) + "\n")
    (tmp_path / "s.cfg").write_text(f"position {station}\n")
    for name in ("m.geojson", "m.svg"):
        r = subprocess.run([EXE, "--check-rules", "r.rules", "--check-config", "s.cfg", "--map", name],
                           cwd=tmp_path, capture_output=True, timeout=60)
        assert r.returncode == 0, r.stdout
    data = json.loads((tmp_path / "m.geojson").read_text())
    assert len(data["features"]) == 61
    for f in data["features"]:
        if f["geometry"] is None:
            assert f["properties"].get("not_drawn"), f["properties"]
            continue
        g = shape(f["geometry"])
        assert g.is_valid and not g.is_empty, f["properties"]
        minx, miny, maxx, maxy = g.bounds
        assert -180 <= minx and maxx <= 180 and -90 <= miny and maxy <= 90, f["properties"]
        if f["properties"].get("kind") == "circle":
            miles = f["properties"]["radius_mi"]
            if miles < 12000:
                assert abs(spherical_area(g) / cap_area(miles) - 1) < 0.01, f["properties"]
    ET.fromstring((tmp_path / "m.svg").read_bytes())

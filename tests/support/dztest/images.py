"""The images a download must leave on the device, built from the values
written in the example files, not taken from the utility; and the sizes of
the frames that carry them."""
import os
import struct


def f32(value):
    return struct.pack('<f', value)


def deg(d, m=0.0, s=0.0, negative=False):
    """Degrees, minutes and seconds as the angle notations give them."""
    f = m / 60 + s / 3600
    return -(d + f) if negative else d + f


def conf_image(rule_count, implicit):
    """station.cfg over the defaults, with the rules reader's two fields."""
    img = struct.pack('<III', 57600, 9600, 19200)
    img += f32(deg(39, 44, 21.5)) + f32(deg(104, 59, 5, negative=True))
    img += b'N0CALL\0\0'
    # ssid, widemax, widetotal, relay, nsr, link_on_dstar, dupewin, log,
    # haltonerr, dropmangld, fixvalid, pass_no_position, implicit, rule count
    img += struct.pack('<14H', 10, 3, 6, 1, 0, 1, 28, 1, 0, 1, 1, 0, implicit, rule_count)
    img += b'WIDE1-1\0' + b'WIDE2-1\0' + bytes(48)
    assert len(img) == 120
    return img


def default_conf_image(rule_count, implicit):
    """The defaults, with the rules reader's two fields."""
    img = struct.pack('<III', 57600, 9600, 19200) + f32(39.5) + f32(-104.75) + b'NOTSET\0\0'
    img += struct.pack('<14H', 0, 3, 6, 1, 0, 1, 28, 1, 0, 1, 1, 0, implicit, rule_count)
    img += bytes(64)
    assert len(img) == 120
    return img


def slot(data=b''):
    return data.ljust(6, b'\0')


def call_rule(kind, action, mods, line, call=b'', ssid=0):
    return slot(call) + slot(bytes([ssid])) + bytes(12) + struct.pack('<BBH', kind, action | mods, line)


def float_rule(kind, action, line, a, b, c, d=0.0, first=None):
    first = slot(first) if first is not None else f32(a) + b'\0\0'
    return (first + f32(b) + b'\0\0' + f32(c) + b'\0\0' + f32(d) + b'\0\0' +
            struct.pack('<BBH', kind, action, line))


DROP, PASS = 4, 8
DESTIN, SOURCE, CIRCLE, COMPASS, RECTANGLE, SECTOR = 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A
# The implicit action's codes, 'd' and 'p'; pass when a file sets none.
IMPLICIT_DROP, IMPLICIT_PASS = 0x64, 0x70


def example_rules(text):
    """The records of examples/filters.rules; each rule is found by its line."""
    lines = text.split('\n')

    def at(start):
        hits = [i + 1 for i, l in enumerate(lines) if l.startswith(start)]
        assert len(hits) == 1, start
        return hits[0]

    return [
        call_rule(DESTIN, PASS, 0x00, at('pass destin APRS'), b'APRS'),
        call_rule(DESTIN, DROP, 0x40, at('drop dst BEACON-15'), b'BEACON', 15),
        call_rule(DESTIN, PASS, 0x10, at('pass dst AP*'), b'AP'),
        call_rule(SOURCE, PASS, 0x40, at('pass source KD0ABC-9'), b'KD0ABC', 9),
        call_rule(SOURCE, PASS, 0x10, at('p    src    W0*'), b'W0'),
        call_rule(SOURCE, DROP, 0x00, at('drop src    NOCALL'), b'NOCALL'),
        call_rule(SOURCE, DROP, 0x30, at('d    src    *')),
        float_rule(CIRCLE, PASS, at('pass circle 25,'), 25.0, deg(39, 44, 30), deg(104, 59, 10, True)),
        float_rule(CIRCLE, PASS, at('pass circle 7.5,'), 7.5, deg(38, 50), deg(104, 49, 0, True)),
        float_rule(COMPASS, PASS, at('pass compass NE,'), 0, deg(39, 30.0), deg(105, 10.0, 0, True),
                   first=bytes([2])),
        float_rule(RECTANGLE, DROP, at('drop rectangle'), 40.0, -106.0, 41.0, -105.0),
        float_rule(SECTOR, PASS, at('pass sector 0d'), 0.0, 90.0, 2.0, 40.0),
        float_rule(SECTOR, DROP, at('drop sector 180'), 180.0, 270.0, 0.5, 0.0),
    ]


def example_images(examples):
    """The conf image and the rule records that station.cfg and
    filters.rules in the folder examples must give."""
    with open(os.path.join(examples, 'filters.rules'), encoding='latin-1') as f:
        records = example_rules(f.read())
    return conf_image(len(records), IMPLICIT_DROP), records


# A download frame: 4 bytes around at most 60 of data; a command frame
# ("conf", "rules", the finish) is 21 bytes in all.
FRAME_OVERHEAD = 4
FRAME_DATA = 60
COMMAND_FRAME = 21


def data_frames(size):
    """The sizes of the frames that carry size bytes of an image."""
    full, rest = divmod(size, FRAME_DATA)
    return [FRAME_DATA + FRAME_OVERHEAD] * full + ([rest + FRAME_OVERHEAD] if rest else [])


def download_frames(conf_size, rules_size):
    """Every frame of a download, in order: the conf command and its image,
    the rules command and the records, the finish."""
    return ([COMMAND_FRAME] + data_frames(conf_size) + [COMMAND_FRAME] + data_frames(rules_size) +
            [COMMAND_FRAME])

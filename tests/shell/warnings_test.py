#!/usr/bin/python3
"""The warnings of --check-config, --check-rules and --check-firmware: each
case a small file, its exact warning lines, the exit status with and without
--strict, and the same reading at the prompt as the check's reader gave.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import shutil
import subprocess
import tempfile

import pytest
from dztest.cases import case

EXE = None
EXAMPLES = None


@pytest.fixture(autouse=True)
def programs(exe, examples):
    global EXE, EXAMPLES
    EXE, EXAMPLES = exe, examples


# (file text, warnings as "LINE: warning: TEXT", what the prompt's display
# then shows of the value stored)
CONFIG_CASES = [
    (b'position 39d 44m 21.5c N, 104d 59m 5c W\n',
     ['1: warning: words after the latitude and longitude are ignored: "21.5c N, 104d 59m 5c W"; '
      'write a position without blanks, e.g. 39d44m21.5cN'],
     [b'Base Lat  39.000000\tLon     0.73333\n']),
    (b'position 93:44:21.5 W204d59m5c\n',
     ['1: warning: latitude 93.739304 is outside -90..90; the latitude comes first, then the longitude',
      '1: warning: longitude -204.984726 is outside -180..180'],
     [b'Base Lat  93.739304\tLon  -204.98473\n']),
    (b'position 1e3d 5d\n',
     ['1: warning: the latitude "1e3d" reads as 3.000000: the "1" before the direction letter e is dropped'],
     [b'Base Lat   3.000000\tLon     5.00000\n']),
    (b'position 10dE, 20dN\n',
     ['1: warning: the latitude "10dE" carries E, a letter of the longitude; it reads as 10.000000',
      '1: warning: the longitude "20dN" carries N, a letter of the latitude; it reads as 20.000000'],
     [b'Base Lat  10.000000\tLon    20.00000\n']),
    (b'log on\n', ['1: warning: "on" reads as no; write y or n'], [b'Log Port: No\n']),
    (b'log maybe\n', ['1: warning: "maybe" reads as no; write y or n'], [b'Log Port: No\n']),
    (b'relay off\n', ['1: warning: "off" reads as no; write y or n'], [b'Relay: Disabled\n']),
    (b'nsr 2\n', ['1: warning: "2" reads as no; write y or n'], [b'NSR: Disabled\t']),
    (b'fixvalid yep\n', ['1: warning: "yep" reads as yes; write y or n'], [b'Fix Valid: Yes\t']),
    (b'ssid 10 11\n', ['1: warning: words after the SSID are ignored: "11"'], [b'SSID 0x0a\n']),
    (b'widemax 3 junk\n', ['1: warning: words after the number are ignored: "junk"'], [b'WIDE Max 3\t']),
    (b'host 9600baud\n', ['1: warning: "9600baud" reads as 9600: the characters after the number are ignored'],
     [b'Host  baud\t9600\n']),
    (b'widetotal 1e3\n', ['1: warning: "1e3" reads as 1: the characters after the number are ignored'],
     [b'WIDE Total 1\t']),
    (b'ssid 010\n', ['1: warning: "010" reads as 8: a leading 0 means octal; write 10 without the 0'],
     [b'SSID 0x08\n']),
    (b'ssid 08\n', ['1: warning: "08" reads as 0: a leading 0 means octal; write 8 without the 0'],
     [b'SSID 0x00\n']),
    (b'ssid x\n', ['1: warning: "x" is no number and reads as 0'], [b'SSID 0x00\n']),
    (b'digipath WIDE1-1, WIDE2-1\n',
     ['1: warning: words after the path are ignored: "WIDE2-1"; write the path without blanks, '
      'e.g. WIDE1-1,WIDE2-1'],
     [b'Digi Path[1]: WIDE1-1\n']),
    (b'digipath A,B,C,D,E,F,G,H,I\n', ['1: warning: the path has 9 pieces; only the first 8 are stored'],
     [b'Digi Path[8]: A,B,C,D,E,F,G,H\n']),
    (b'digipath WIDE1-1,RE.LAY\n',
     ['1: warning: the path piece "RE.LAY" holds characters other than letters, digits and -'],
     [b'Digi Path[2]: WIDE1-1,RE.LAY\n']),
    (b'call n0_cal\n', ['1: warning: the call sign "n0_cal" holds characters other than letters, digits and -'],
     [b'Station Call\tN0_CAL\t']),
    (b'call N0CALL\r\n# the club\r\nrelay y\r\nc W1AW\r\n',
     ['4: warning: "c" sets what line 1 set; this later line wins'], [b'Station Call\t  W1AW\t']),
    (b'position 10:00:00 20:00:00\nbase 11:00:00 21:00:00 ; the mast\n',
     ['2: warning: "base" sets what line 1 set; this later line wins'], [b'Base Lat  11.000000\tLon    21.00000\n']),
    (b'call N0CALL/P\n',
     ['1: warning: "N0CALL/P" is cut at "/", where a comment begins; put a blank before a comment'],
     [b'Station Call\tN0CALL\t']),
]

RULES_CASES = [
    (b'pass src K*D\n', ['1: warning: the call sign "K*D" is stored as "K*"'],
     [b'Pass   source    10   K     *   \n']),
    (b'pass dst *ABC\n', ['1: warning: the call sign "*ABC" is stored as "*"'], [b'Pass   destin    30   *   \n']),
    (b'drop src AB*-3\n', ['1: warning: the call sign "AB*-3" is stored as "AB*"'],
     [b'Drop   source    10   AB    *   \n']),
    (b'pass src ABC-5x\n', ['1: warning: the call sign "ABC-5x" is stored as "ABC-5"'],
     [b'Pass   source    40   ABC   -5   \n']),
    (b'pass src ABC-\n', ['1: warning: the call sign "ABC-" is stored as "ABC-0"'],
     [b'Pass   source    40   ABC   -0   \n']),
    (b'pass src ABC junk\n', ['1: warning: words after the call sign are ignored: "junk"'],
     [b'Pass   source    00   ABC      \n']),
    (b'pass rectangle 10:00:00, 20:00:00, 10:00:00, 20:00:00\n',
     ['1: warning: the two corners are the same point: the rectangle covers nothing'],
     [b'10.000000  D Lat1, 20.00000    D Lon1, 10.000000  D Lat2, 20.00000    D Lon2\n']),
    (b'pass rectangle 10:00:00, 20:00:00, 10:00:00, 21:00:00\n',
     ['1: warning: both corners have the latitude 10.000000: the rectangle covers nothing'],
     [b'10.000000  D Lat1, 20.00000    D Lon1, 10.000000  D Lat2, 21.00000    D Lon2\n']),
    (b'drop rectangle 10:00:00, 20:00:00, 11:00:00, 20:00:00\n',
     ['1: warning: both corners have the longitude 20.000000: the rectangle covers nothing'],
     [b'Drop   rectangle 00']),
    (b'pass circle 0.0001, 10:00:00, 20:00:00\n',
     ['1: warning: the radius 0.0001 shows as 0.000 mi: the circle covers next to nothing'],
     [b'Pass   circle    00   0.000 mi R,']),
    (b'pass circle 5mi, 10d E, 20d N\n',
     ['1: warning: the radius "5mi" reads as 5: the characters after the number are ignored',
      '1: warning: the latitude "10d E" carries E, a letter of the longitude; it reads as 10.000000',
      '1: warning: the longitude "20d N" carries N, a letter of the latitude; it reads as 20.000000'],
     [b'Pass   circle    00   5.000 mi R, 10.000000  D Lat, 20.00000    D Lon \n']),
    (b'pass compass NE, 1e3d, 20:00:00, junk\n',
     ['1: warning: the latitude "1e3d" reads as 3.000000: the "1" before the direction letter e is dropped',
      '1: warning: words after the longitude are ignored: "junk"'],
     [b'Pass   compass   00   NE Dir, 3.000000   D Lat,']),
    (b'pass sector 45d, 45d, 2\n',
     ["1: warning: the sector's two angles are the same (45.000); give the two edges of the sector"],
     [b'Pass   sector    00   45.000 D Ang1, 45.000 D Ang2, 2.000 In R, 0.000 Out R\n']),
    (b'pass sector 0d, 90d, 2km, 40x junk\n',
     ['1: warning: the inner range "2km" reads as 2: the characters after the number are ignored',
      '1: warning: the outer range "40x" reads as 40: the characters after the number are ignored',
      '1: warning: words after the outer range are ignored: "junk"'],
     [b'2.000 In R, 40.000 Out R\n']),
    (b'pass src ABC\n; twice\np source ABC\t# the same\n',
     ['3: warning: this rule repeats the rule of line 1'], [b'Rule count 2 plus Implicit\n']),
    (b'drop implicit\npass dst APRS\npass implicit now\n',
     ['3: warning: a second implicit line; this later line wins over line 1',
      '3: warning: words after the command are ignored: "now"'],
     [b'Pass   Implicit \n']),
    (b'pass src N0CALL/P\n',
     ['1: warning: "N0CALL/P" is cut at "/", where a comment begins; put a blank before a comment'],
     [b'Pass   source    00   N0CALL   \n']),
]

# Record lines of the firmware cases.
EOF_REC = b':00000001FF\n'
DATA0 = b':0400000001020304F2\n'  # 4 bytes at 0x0000
DATA10 = b':0400100001020304E2\n'  # 4 bytes at 0x0010
EXT1 = b':020000040001F9\n'  # upper address 0x0001
EXT0 = b':020000040000FA\n'
START03 = b':0400000300001000E9\n'  # start segment address
START05 = b':0400000500001000E7\n'  # start linear address

FIRMWARE_CASES = [
    (EXT0 + DATA0 + DATA10,
     ['3: warning: no end-of-file record (:00000001FF) after this last record: the file may be cut short']),
    (DATA0 + EOF_REC + DATA10 + b'; trailer\n' + EOF_REC,
     ['3: warning: 2 records after the end-of-file record of line 2', '4: warning: not a record: ignored']),
    (DATA0 + DATA10 + DATA0 + EOF_REC,
     ['3: warning: this data record writes address 0x00000000, which line 1 writes too']),
    # The second record's last four bytes are the first's.
    (b':020000040000FA\n:04000C0001020304E6\n:080008000102030405060708CC\n' + EOF_REC,
     ['3: warning: this data record writes address 0x0000000C, which line 2 writes too']),
    (EXT1 + EXT0 + DATA0 + EXT1 + EOF_REC,
     ['1: warning: no data record uses this extended address (0x00010000)',
      '4: warning: no data record uses this extended address (0x00010000)']),
    # Start addresses neither use an extended address nor count as data.
    (EXT1 + START03 + START05 + EXT0 + DATA0 + EOF_REC,
     ['1: warning: no data record uses this extended address (0x00010000)']),
    (START03 + START05 + EOF_REC, ['1: warning: no data record has data: the file holds no firmware']),
    (b':0000000000\n' + EOF_REC, ['1: warning: no data record has data: the file holds no firmware']),
    # The first twenty writes over another record are named, the rest counted.
    (DATA0 * 22 + EOF_REC,
     ['%d: warning: this data record writes address 0x00000000, which line 1 writes too' % n
      for n in range(2, 22)] + ['22: warning: 1 more data record writes an address that another record writes']),
    (DATA0 * 23 + EOF_REC,
     ['%d: warning: this data record writes address 0x00000000, which line 1 writes too' % n
      for n in range(2, 22)] + ['22: warning: 2 more data records write addresses that another record writes']),
]


def run(args, cwd, stdin=b''):
    env = dict(os.environ, DIRIDUZEDE_COM1='/nonexistent/tty')
    return subprocess.run([EXE] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          cwd=cwd, env=env, timeout=30)


def prompt_replies(out):
    """What the commands printed at the prompt, start-up and prompts left out."""
    return out.split(b'Command> ')[1:]


def expected(name, reader_line, warnings):
    lines = [reader_line] + ['%s:%s' % (name, w) for w in warnings]
    lines.append('%s: %d warning%s' % (name, len(warnings), '' if len(warnings) == 1 else 's'))
    return ('\n'.join(lines) + '\n').encode()


class TestWarnings:
    def setup_method(self):
        self.dir = tempfile.mkdtemp(prefix='dz-warnings-')

    def teardown_method(self):
        shutil.rmtree(self.dir)

    def write(self, name, data):
        with open(os.path.join(self.dir, name), 'wb') as f:
            f.write(data)

    def check_case(self, option, name, data, warnings):
        """The check's output and status, plain and strict; the reader's own
        messages, which precede the warnings."""
        self.write(name, data)
        r = run([option, name], self.dir)
        reader = r.stdout.split(b'\n')[0].decode()
        assert r.stdout == expected(name, reader, warnings)
        assert (r.returncode, r.stderr) == (0, b'')
        strict = run(['--strict', option, name], self.dir)
        assert (strict.returncode, strict.stdout) == (2, r.stdout)
        return reader.encode() + b'\n'

    def test_configuration(self):
        for data, warnings, stored in CONFIG_CASES:
            with case(data=data):
                reader = self.check_case('--check-config', 'station.cfg', data, warnings)
                assert reader == (b'Configuration items processed %d\n'
                                 % sum(1 for l in data.splitlines() if l and not l.startswith(b'#')))
                # At the prompt the same file reads as it always has.
                replies = prompt_replies(run([], self.dir, b'configure station.cfg\ndconfigure\nx\n').stdout)
                assert replies[0] == reader
                for s in stored:
                    assert s in replies[1]

    def test_rules(self):
        for data, warnings, stored in RULES_CASES:
            with case(data=data):
                reader = self.check_case('--check-rules', 'filters.rules', data, warnings)
                assert reader.startswith(b'Rules processed '), reader
                replies = prompt_replies(run([], self.dir, b'rules filters.rules\ndrules\nx\n').stdout)
                assert replies[0] == reader
                for s in stored:
                    assert s in replies[1]

    def test_firmware(self):
        for data, warnings in FIRMWARE_CASES:
            with case(data=data):
                reader = self.check_case('--check-firmware', 'fw.hex', data, warnings)
                records = sum(1 for l in data.splitlines() if l.startswith(b':'))
                assert reader == (b'Firmware file fw.hex: %d records\n' % records)
                # The firmware command passes the file and goes on to the port.
                out = run([], self.dir, b'firmware 1 fw.hex\ny\nx\n').stdout
                assert b'\a\aError: could not open COM port COM1\n' in out
                assert b'Firmware file has some kind of error' not in out

    def test_examples_give_no_warning(self):
        r = run(['--strict', '--check-config', 'station.cfg', '--check-rules', 'filters.rules',
                 '--check-firmware', 'firmware.hex'], EXAMPLES)
        assert (r.returncode, r.stderr) == (0, b'')
        assert r.stdout == (b'Configuration items processed 16\nRules processed 13, implicit 1\n'
                         b'Firmware file firmware.hex: 108 records\n')

    def test_status_over_several_files(self):
        self.write('on.cfg', b'log on\n')
        self.write('good.cfg', b'log y\n')
        self.write('bad.cfg', b'ssid 99\n')
        cases = [
            (['--check-config', 'on.cfg', '--check-config', 'good.cfg'], 0),
            (['--strict', '--check-config', 'good.cfg', '--check-config', 'on.cfg'], 2),
            (['--check-config', 'good.cfg', '--strict'], 0),
            (['--check-config', 'bad.cfg', '--check-config', 'good.cfg'], 2),
        ]
        for args, status in cases:
            with case(args=args):
                assert run(args, self.dir).returncode == status

    def test_no_warnings_after_a_failed_reading(self):
        # The reading stops at line 2: the lines before it are not looked over.
        self.write('bad.cfg', b'log on\nssid 99\n')
        r = run(['--strict', '--check-config', 'bad.cfg'], self.dir)
        assert r.returncode == 2
        assert b'warning' not in r.stdout

    def test_strict_needs_a_check(self):
        r = run(['--strict'], self.dir, b'x\n')
        assert r.returncode == 2
        assert r.stdout == b''
        assert b"--strict' goes with --check-config" in r.stderr

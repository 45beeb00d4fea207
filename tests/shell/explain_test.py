"""Lines that explain the fixed messages: on a terminal and in the option
modes they follow them (the warnings at the prompt, why a file did not open,
hints), the piped prompt without options prints the fixed messages alone;
keys typed on a terminal while the device works neither show nor run.

Run by pytest, with the programs and the examples from the shared fixtures.
"""
import os
import re
import shutil
import signal
import subprocess
import termios
import time

import pexpect
import pyte
import pytest

EXE = SIM = EXAMPLES = ''


@pytest.fixture(autouse=True)
def programs(exe, sim, examples):
    global EXE, SIM, EXAMPLES
    EXE, SIM, EXAMPLES = exe, sim, examples

# The position as the angles text writes it: blanks inside cut it short.
POSITION = b'position 39d 44m 21.5c N, 104d 59m 5c W\n'
POSITION_WARNING = (b'pos.cfg:1: warning: words after the latitude and longitude are ignored: '
                    b'"21.5c N, 104d 59m 5c W"; write a position without blanks, e.g. 39d44m21.5cN\n'
                    b'pos.cfg: 1 warning\n')


def record(length, offset, rtype, data=None):
    """An Intel HEX record line with its right checksum."""
    data = bytes(data if data is not None else range(length))
    body = bytes([length, offset >> 8, offset & 0xff, rtype]) + data
    return b':' + (body + bytes([(-sum(body)) & 0xff])).hex().upper().encode() + b'\n'


EOF_REC = record(0, 0, 1, b'')
DATA = record(4, 0, 0)


@pytest.fixture
def work(tmp_path):
    for name in ('station.cfg', 'filters.rules', 'firmware.hex'):
        shutil.copy(os.path.join(EXAMPLES, name), tmp_path)
    files = {
        'pos.cfg': POSITION,
        'strays.hex': b'; made by hand\n' + DATA + b'\n  \nrubbish\n' + EOF_REC,
        'text.hex': b'just some text\n\nno records here\n',
        'oneline.hex': b'x' * 5000,
        'long.hex': record(129, 0, 0) + EOF_REC,
        'odd.hex': record(4, 2, 0) + EOF_REC,
    }
    for name, data in files.items():
        (tmp_path / name).write_bytes(data)
    (tmp_path / 'adir.cfg').mkdir()
    return tmp_path


def run(args, cwd, stdin=b''):
    env = dict(os.environ, DIRIDUZEDE_COM1='/nonexistent/tty')
    return subprocess.run([EXE] + args, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          cwd=cwd, env=env, timeout=60)


# (command line, what the command prints in the option modes, its result
# under -c); the piped prompt prints the same without the explaining lines.
OPEN_CASES = [
    ('configure pos.cfg', b'Configuration items processed 1\n' + POSITION_WARNING, 0),
    ('configure  station.cfg',
     b'Error: cannot open  station.cfg\n'
     b'reason: No such file or directory\n'
     b'the file name " station.cfg" begins with a blank; the name is taken as typed, blanks and all\n'
     b'Error: Configuration processing failed\n', 4),
    ('rules filters.rules ',
     b'Error: cannot open filters.rules \n'
     b'reason: No such file or directory\n'
     b'the file name "filters.rules " ends with a blank; the name is taken as typed, blanks and all\n'
     b'Error: Rule processing failed\n', 4),
    ('configure adir.cfg',
     b'Error: cannot open adir.cfg\nreason: Is a directory\nError: Configuration processing failed\n', 4),
    ('firmware 1 strays.hex',
     b'WARNING! This will alter the Diriduzede firmware!\nDo you want to continue (n or y)? [n]: y\n'
     b'strays.hex:1: warning: not a record: ignored\n'
     b'strays.hex:5: warning: not a record: ignored\n'
     b'strays.hex: 2 warnings\n'
     b'Error: cannot open COM port COM1: COM1 (/nonexistent/tty): No such file or directory\n'
     b'Error: could not open COM port COM1\n'
     b'Error: Firmware update failed!\n\tPower cycle Diriduzede and try again!\n', 4),
]

EXPLAINING = (b'reason: ', b'the file name ', b'warning')


def without_explaining(text):
    return b''.join(l for l in text.splitlines(keepends=True) if not l.startswith(EXPLAINING)
                    and b': warning: ' not in l and not l.endswith((b' warning\n', b' warnings\n')))


@pytest.mark.parametrize('line,said,status', OPEN_CASES)
def test_option_modes_explain_and_the_piped_prompt_does_not(work, line, said, status):
    scripted = run(['--yes', '-c', line], work)
    assert (scripted.returncode, scripted.stderr) == (status, b'')
    assert scripted.stdout == said
    # The same line typed into a pipe: the fixed messages alone, bells and all.
    piped = run([], work, line.encode() + b'\ny\nx\n')
    replies = piped.stdout.split(b'Command> ')[1]
    fixed = without_explaining(said)
    assert replies.replace(b'\a', b'') == fixed.replace(b'\a', b'').replace(b'[n]: y\n', b'[n]: ')
    assert piped.returncode == 0


def test_firmware_checks_name_what_they_pass_over_and_refuse(work):
    strict = run(['--strict', '--check-firmware', 'strays.hex'], work)
    assert strict.returncode == 2
    assert strict.stdout == (b'Firmware file strays.hex: 2 records\n'
                             b'strays.hex:1: warning: not a record: ignored\n'
                             b'strays.hex:5: warning: not a record: ignored\n'
                             b'strays.hex: 2 warnings\n')
    cases = [
        ('text.hex', b"no line begins with ':'; 3 lines read\n", 'text.hex: error: Firmware file is empty!'),
        # One long line is one line, however many pieces it is read in.
        ('oneline.hex', b"no line begins with ':'; 1 line read\n", 'oneline.hex: error: Firmware file is empty!'),
        ('long.hex', b"the Diriduzede's loader refuses a record of more than 128 data bytes; "
                     b"write the file with shorter records\n",
         'long.hex:1: error: record length > 128 (129)'),
        ('odd.hex', b"the Diriduzede's loader refuses a data record whose offset is no multiple of 4; "
                    b"write the file with records aligned on 4 bytes\n",
         'odd.hex:1: error: data record offset boundary error'),
    ]
    for name, hint, error in cases:
        r = run(['--check-firmware', name], work)
        assert r.returncode == 2, name
        lines = r.stdout.split(b'\n')
        assert lines[1] + b'\n' == hint, r.stdout
        assert lines[-3:] == [error.encode(), name.encode() + b': 1 error', b''], r.stdout
        assert b'\a' not in r.stdout
        # The prompt in a pipe says what it always said.
        piped = run([], work, b'firmware 1 %s\ny\nx\n' % name.encode())
        assert hint not in piped.stdout and b'Error: Firmware file has some kind of error!' in piped.stdout


def test_many_lines_that_are_no_record_are_counted_after_twenty(work):
    (work / 'notes.hex').write_bytes(b'# note\n' * 23 + DATA + EOF_REC)
    r = run(['--check-firmware', 'notes.hex'], work)
    warnings = [l for l in r.stdout.split(b'\n') if b': warning: ' in l]
    assert warnings[:20] == [b'notes.hex:%d: warning: not a record: ignored' % n for n in range(1, 21)]
    assert warnings[20:] == [b'notes.hex:21: warning: 3 more lines are not a record: ignored']
    assert r.returncode == 0


def sim_run(options, args, cwd):
    return subprocess.run([SIM, '--com', '1'] + options + ['--', EXE] + args, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd, timeout=60)


def test_old_firmware_points_to_the_firmware_command(work):
    r = sim_run(['--fast', '--fw-version', '2.0'], ['-c', 'connect 1'], work)
    assert r.returncode == 4
    assert r.stdout.endswith(b'Error: received Diriduzede version 2.0 but minimal is 2.1!\n'
                             b'update the Diriduzede\'s firmware with the firmware command, then connect again\n')


class Terminal:
    """The utility on an 80 by 24 terminal under the simulator, its screen
    rendered as a person sees it."""

    def __init__(self, work, sim_options=()):
        env = dict(os.environ, TERM='xterm', LC_ALL='C.UTF-8')
        self.screen = pyte.Screen(80, 24)
        self.stream = pyte.ByteStream(self.screen)
        self.raw = b''
        self.log = b''  # all that came, for what scrolled off the screen
        self.child = pexpect.spawn(SIM, ['--com', '1'] + list(sim_options) + ['--', EXE], cwd=str(work),
                                   env=env, dimensions=(24, 80), timeout=30)
        self.wait_for('Command> ')

    def pump(self, seconds):
        try:
            data = self.child.read_nonblocking(65536, timeout=seconds)
        except pexpect.TIMEOUT:
            return
        self.raw += data
        self.log += data
        self.stream.feed(data)

    def text(self):
        return '\n'.join(line.rstrip() for line in self.screen.display)

    def wait_for(self, text, timeout=30):
        deadline = time.monotonic() + timeout
        while text.encode() not in self.raw:
            assert time.monotonic() < deadline, 'waited for %r; the screen:\n%s' % (text, self.text())
            self.pump(0.1)
        self.raw = self.raw[self.raw.index(text.encode()) + len(text):]

    def send(self, keys):
        self.child.send(keys.encode())

    def start_update(self):
        """firmware on the example file, answered yes, up to the loader's greeting."""
        self.send('firmware 1 firmware.hex\r')
        self.wait_for('[n]: ')
        self.send('y\r')
        self.wait_for('continue...')
        self.send('\r')
        self.wait_for('Connected at 19200')

    def echo_on(self):
        return bool(termios.tcgetattr(self.child.child_fd)[3] & termios.ECHO)


def test_keys_typed_during_an_update_neither_show_nor_run(work):
    term = Terminal(work)
    term.start_update()
    # At the line's pace the update takes seconds: type into the middle of it.
    term.pump(1.0)
    assert not term.echo_on()
    term.send('y\rfirmware 1 firmware.hex\rzz')
    term.wait_for('Firmware update succeeded!')
    term.wait_for('Command> ')
    term.pump(1.0)
    screen = term.text()
    after = term.log.split(b'Connected at 19200')[1]
    assert b'zz' not in after and b'firmware 1' not in after and b'y\r\n' not in after, after
    assert b'unknown command' not in term.log
    assert term.log.count(b'This will alter') == 1
    # The progress line shows the progress alone, and the prompt is fresh.
    progress = [line for line in screen.split('\n') if 'TTC' in line]
    assert len(progress) == 1 and re.fullmatch(r' *\d+s TTC +\d+s +100\.0% ?=+', progress[0]), screen
    assert screen.rstrip().endswith('Command>')
    term.send('angles\r')
    term.wait_for('Colon')
    term.send('x\r')
    term.child.expect(pexpect.EOF)
    assert term.echo_on()
    term.child.close()
    assert term.child.exitstatus == 0


def test_a_signal_during_an_update_leaves_the_echo_on(work):
    term = Terminal(work)
    term.start_update()
    term.pump(1.0)
    assert not term.echo_on()
    # The utility, a child of the simulator, ends on the signal; the
    # simulator ends with its status.
    with open('/proc/%d/task/%d/children' % (term.child.pid, term.child.pid)) as f:
        utility = int(f.read().split()[0])
    os.kill(utility, signal.SIGTERM)
    term.child.expect(pexpect.EOF)
    assert term.echo_on()
    term.child.close()
    assert term.child.exitstatus == 143


def test_warnings_at_the_prompt_on_a_terminal(work):
    term = Terminal(work, ['--fast'])
    term.send('configure pos.cfg\r')
    term.wait_for('pos.cfg: 1 warning')
    screen = term.text()
    assert 'Configuration items processed 1\npos.cfg:1: warning: words after the latitude' in screen
    term.send('x\r')
    term.child.expect(pexpect.EOF)
    term.child.close()
    assert term.child.exitstatus == 0

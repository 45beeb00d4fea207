"""The device simulator seen from the host's side of its pseudo-terminal."""
import os
import re
import select
import subprocess
import sys
import termios
import time

import pytest

from dztest.programs import open_port, sim_command


def read_for(fd, seconds, until=None):
    """What arrives within seconds (or until the text until has come)."""
    out = b''
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0 or (until is not None and until in out):
            return out
        r, _, _ = select.select([fd], [], [], left)
        if not r:
            return out
        try:
            data = os.read(fd, 4096)
        except OSError:
            return out
        if not data:
            return out
        out += data


class Device:
    """The simulator on its own with --fast and a log, and its pty."""

    def __init__(self, simulator, log):
        self.simulator = simulator
        self.log = log

    def start(self, *options):
        _, self.path = self.simulator('--fast', '--log', self.log, *options, stderr=None)
        assert self.path.startswith('/dev/'), self.path

    def log_text(self):
        with open(self.log, encoding='latin-1') as f:
            return f.read()


@pytest.fixture
def device(simulator, tmp_path):
    return Device(simulator, str(tmp_path / 'sim.log'))


def test_each_open_powers_the_device_on_anew(device):
    device.start('--loader-window', '300')
    for speed, rate in ((termios.B9600, b'9600'), (termios.B57600, b'57600')):
        fd = open_port(device.path, speed)
        banner = read_for(fd, 5, until=b'console\r\n')
        assert banner.startswith(b'\x05\r\nDiriduzede'), banner
        assert b'Version 2.1a' in banner[:100]
        assert len(banner) >= 101
        os.write(fd, b'\x03')
        assert read_for(fd, 2, until=b'> ') == b'Connected ' + rate + b'\r\nRudoda> '
        os.write(fd, b'host 19200\r')
        os.write(fd, b'\r')
        assert read_for(fd, 2, until=b'> ') == b'\r\nRudoda> '
        os.close(fd)
    assert device.log_text().count('power on') == 2


def test_prompt_waits_for_a_host_that_does_not_read_yet(device):
    # A firmware update whose operator sits at its Enter prompt: the
    # banner must not come before the host has taken the loader prompt
    # and let the loader window pass.
    device.start('--loader-window', '300')
    fd = open_port(device.path)
    time.sleep(2.0)
    assert read_for(fd, 0.1) == b'\x05'
    os.write(fd, b'\x16')
    time.sleep(0.3)
    os.close(fd)
    assert 'received 0x16: firmware loader' in device.log_text()


def test_late_sync_discards_the_unread_banner(device):
    device.start('--loader-window', '200')
    fd = open_port(device.path)
    assert read_for(fd, 2, until=b'\x05') == b'\x05'
    time.sleep(1.5)  # the banner has come by now, unread
    os.write(fd, b'\x16')
    time.sleep(0.3)
    rest = read_for(fd, 0.3)
    assert b'Diriduzede' not in rest
    os.close(fd)
    assert 'received 0x16 first: firmware loader' in device.log_text()


def test_hangup_closes_the_line(device):
    device.start('--hangup', '3', '--loader-window', '200')
    fd = open_port(device.path)
    read_for(fd, 3, until=b'console\r\n')
    os.write(fd, b'\x03')
    assert read_for(fd, 1, until=b'> ') == b'Connected 9600\r\nRudoda> '
    os.write(fd, b'ab')
    time.sleep(0.3)
    with pytest.raises(OSError):
        os.write(fd, b'\r')
    os.close(fd)


def test_command_gets_the_port_and_its_status_is_the_result(sim):
    run = subprocess.run(sim_command(sim, [], com=3) +
                         ['sh', '-c', 'test -c "$DIRIDUZEDE_COM3" && echo here && exit 7'],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=10)
    assert run.returncode == 7
    # Without --log the device writes nothing over the command's screen.
    assert (run.stdout, run.stderr) == (b'here\n', b'')


@pytest.fixture
def run_sim(sim):
    def run(*args):
        return subprocess.run([sim] + list(args), stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=10)
    return run


@pytest.mark.parametrize('args', [['--help'], ['-h'], ['--silent', '--help']])
def test_help_goes_to_standard_output(run_sim, args):
    run = run_sim(*args)
    assert (run.returncode, run.stderr) == (0, b''), args
    assert run.stdout.startswith(b'Usage: diriduzede-sim '), args
    # Every part's options under its own title.
    for title in (b'\nOptions:\n', b'\nFaults:\n', b'\nPacket mode (download):\n',
                  b'\nFirmware loader:\n'):
        assert title in run.stdout
    assert b'  --fw-version TEXT ' in run.stdout


def test_version_goes_to_standard_output(run_sim):
    run = run_sim('--version')
    assert (run.returncode, run.stderr) == (0, b'')
    lines = run.stdout.decode().split('\n')
    assert re.search(r'^diriduzede-sim \(diriduzede\) \d+\.\d+\S*$', lines[0]), lines[0]
    assert any(line.startswith('License MIT') for line in lines), lines


@pytest.mark.parametrize('args, message', [
    (['--no-such'], b"unrecognized option '--no-such'"),
    (['--baud'], b"option '--baud' requires an argument"),
    (['--baud=fast'], b'--baud needs a number, not fast'),
    (['-x'], b"invalid option -- 'x'"),
    (['--silent=1'], b"option '--silent' doesn't allow an argument"),
    (['--com', '2'], b'--com N needs a number 1..99 and -- COMMAND'),
    (['--prompt-noise', '4'], b'--prompt-noise: 4 is not 1, 2 or 3'),
    (['--fw-delay', '2=soon'], b'--fw-delay: 2=soon is no N=MS (MS from 0 to 60000)'),
    (['--fw-delay', '0=100'], b'--fw-delay: 0=100 is no N=MS'),
    (['--fw-status', '3=0x100'], b'--fw-status: 3=0x100 is no N=S (S a byte or none)'),
])
def test_refusals_name_the_fault_and_exit_2(run_sim, args, message):
    run = run_sim(*args)
    assert (run.returncode, run.stdout) == (2, b''), args
    assert message in run.stderr, args


def test_options_take_their_value_after_an_equals_sign(run_sim):
    # --opt=value, and the played firmware version reaches the banner.
    run = run_sim('--com=4', '--fw-version=9.9z', '--power-delay=500', '--no-loader', '--',
                  sys.executable, '-c', CHECK_BANNER, '4')
    assert (run.returncode, run.stderr) == (0, b''), run.stdout
    assert b'Version 9.9z\r\n' in run.stdout


# Opens DIRIDUZEDE_COMn (n from argv) and prints what comes until the banner's end.
CHECK_BANNER = """
import os, select, sys, termios, tty
fd = os.open(os.environ['DIRIDUZEDE_COM' + sys.argv[1]], os.O_RDWR | os.O_NOCTTY)
tty.setraw(fd)
out = b''
while b'console' not in out and select.select([fd], [], [], 5)[0]:
    out += os.read(fd, 4096)
sys.stdout.buffer.write(out)
"""


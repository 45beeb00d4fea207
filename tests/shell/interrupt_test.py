"""Interrupts and scripted runs against the simulator: Ctrl-C on a
pseudo-terminal at the prompt and in each device exchange, and the signals
that end a run that no operator watches. Each case checks the message, the
exit status, that the lock file is gone and that the port is free at once,
and that an interrupted update never says "succeeded"."""
import os
import re
import select
import signal
import subprocess
import time

import pexpect
import pytest

from dztest.programs import stop_sim

# An interrupt takes effect within 200 ms; the rest is a loaded machine's slack.
PROMPT_TIME = 1.5
FW_RECORDS = 108
FW_STOPPED = re.compile(rb'interrupted after record (\d+) of 108: power cycle the Diriduzede '
                        rb'and start the update again\r?\n')


class Device:
    """The simulator on its own, its pty linked at a path of the run's folder,
    serving one session after another until stopped."""

    def __init__(self, simulator, folder, *options):
        self.link = os.path.join(folder, 'com1')
        self.log = os.path.join(folder, 'device.log')
        self.proc, _ = simulator('--log', self.log, *options, link=self.link)
        self.tty = os.path.realpath(self.link)
        self.lock = '/var/lock/LCK..' + self.tty[len('/dev/'):].replace('/', '_')

    def stop(self):
        stop_sim(self.proc)


class Case:
    """A run's folder with the example files, its device, and the checks
    that the port was let go."""

    def __init__(self, exe, simulator, terminal, folder):
        self.exe, self.simulator, self.terminal, self.dir = exe, simulator, terminal, folder
        self.device = None
        self.locks = os.access('/var/lock', os.W_OK)

    def start_device(self, *options):
        self.device = Device(self.simulator, self.dir, *options)
        self.env = dict(os.environ, DIRIDUZEDE_COM1=self.device.link)
        return self.device

    def assert_locked(self):
        if self.locks:
            assert os.path.exists(self.device.lock), 'the port holds its lock while open'

    def assert_released(self):
        """No lock file left, and the port free for the next run at once."""
        assert not os.path.exists(self.device.lock), 'lock file left behind'
        r = subprocess.run([self.exe, '--list-ports'], env=self.env, stdout=subprocess.PIPE, timeout=30)
        com1 = [line for line in r.stdout.decode().split('\n') if line.startswith('COM1 ')]
        assert len(com1) == 1, r.stdout
        assert re.search(r'^COM1 +free ', com1[0]), com1[0]

    def assert_connects(self):
        """A new run connects to the device on the same port at once."""
        r = subprocess.run([self.exe, '-c', 'connect 1'], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.dir, timeout=30)
        assert r.returncode == 0, r.stdout + r.stderr
        assert b'Connected at 9600' in r.stdout

    def saved_records(self, path):
        with open(path, 'rb') as f:
            return f.read().split(b'\n')[:-1]

    def hex_records(self):
        with open(os.path.join(self.dir, 'firmware.hex'), 'rb') as f:
            return [line.rstrip(b'\r\n') for line in f if line.startswith(b':')]

    # Standard input and output a terminal: Ctrl-C goes back to the prompt.

    def prompt(self, child):
        # On a terminal the line editor draws the prompt again over itself.
        child.expect_exact(b'Command> \rCommand> ')

    def spawn(self):
        child = self.terminal(cwd=self.dir, env=self.env, timeout=10)
        self.prompt(child)
        return child

    def interrupt(self, child, message):
        child.sendintr()
        start = time.monotonic()
        child.expect(message)
        self.prompt(child)
        assert time.monotonic() - start < PROMPT_TIME, 'back at the prompt at once'

    def leave(self, child):
        child.sendline(b'x')
        child.expect(pexpect.EOF)
        child.close()
        assert child.exitstatus == 0

    # No operator: the stop, its message on standard error, and 128 + n.

    def run_until(self, args, stdin, text, options=('--silent',)):
        """Starts the utility and reads its output until text has come."""
        self.start_device(*options)
        proc = subprocess.Popen([self.exe] + args, cwd=self.dir, env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.procs.append(proc)
        if stdin:
            proc.stdin.write(stdin)
            proc.stdin.flush()
        out = b''
        deadline = time.monotonic() + 30
        while text not in out and time.monotonic() < deadline:
            if select.select([proc.stdout], [], [], 0.5)[0]:
                chunk = os.read(proc.stdout.fileno(), 4096)
                if not chunk:
                    break
                out += chunk
        assert text in out
        return proc, out

    def stop(self, proc, signo, out):
        proc.send_signal(signo)
        start = time.monotonic()
        rest, err = proc.communicate(timeout=30)
        assert time.monotonic() - start < PROMPT_TIME, 'the run ends at once'
        return out + rest, err


@pytest.fixture
def case(exe, simulator, terminal, work, copy_examples):
    copy_examples(work, 'station.cfg', 'filters.rules', 'firmware.hex')
    c = Case(exe, simulator, terminal, work)
    c.procs = []
    yield c
    for proc in c.procs:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()


def test_ctrl_c_at_the_prompt_drops_the_line(case):
    case.start_device('--fast')
    child = case.spawn()
    child.send(b'configure')
    child.expect_exact(b'configure')
    child.sendintr()
    child.expect_exact(b'\r\nCommand> ')
    # The dropped line did not run: the next line is a command of its own.
    child.sendline(b'dconfigure')
    case.prompt(child)
    assert b'missing argument' not in child.before
    assert b'Configuration items processed' not in child.before
    case.leave(child)


def test_ctrl_c_while_connecting(case):
    case.start_device('--silent')
    child = case.spawn()
    child.sendline(b'connect 1')
    child.expect_exact(b'You have 20 seconds to do this...')
    case.assert_locked()
    case.interrupt(child, rb'(\^C)?\r\ninterrupted while connecting to COM1: the port is closed '
                          rb'and the Diriduzede is as it was\r\n')
    case.assert_released()
    # Not connected: download refuses.
    child.sendline(b'download')
    child.expect_exact(b'Error: not Connected!')
    case.prompt(child)
    case.leave(child)


def test_ctrl_c_while_changing_the_rate(case):
    case.start_device('--fast', '--no-prompt')
    child = case.spawn()
    child.sendline(b'connect 1')
    child.expect_exact(b'Connected at 9600')
    case.prompt(child)
    child.sendline(b'baud 19200')
    child.expect_exact(b'Connecting at 19200...')
    time.sleep(0.3)
    case.interrupt(child, rb'interrupted while changing the rate: the Diriduzede may be at 19200 baud now; '
                          rb'power cycle it and connect again\r\n')
    case.assert_released()
    child.sendline(b'download')
    child.expect_exact(b'Error: not Connected!')
    case.leave(child)


def test_ctrl_c_during_a_download(case):
    # The device never answers the first packet: the utility waits 5 s for it.
    case.start_device('--fast', '--no-reply', '1')
    child = case.spawn()
    for line in (b'configure station.cfg', b'rules filters.rules', b'connect 1'):
        child.sendline(line)
        case.prompt(child)
    child.sendline(b'download')
    time.sleep(0.5)
    case.interrupt(child, rb'interrupted during the download: the Diriduzede may hold part of it; '
                          rb'power cycle it and download again\r\n.*Download failed: -6\r\n'
                          rb'.*Please Power OFF the Diriduzede and power it back on to RESET it\.\r\n'
                          rb'Disconnected\r\n')
    assert b'reading ack or nak' not in child.before
    case.assert_released()
    case.leave(child)


def test_ctrl_c_at_the_enter_prompt(case):
    case.start_device('--fast')
    child = case.spawn()
    child.sendline(b'firmware 1 firmware.hex')
    child.expect_exact(b'[n]: ')
    child.sendline(b'y')
    child.expect_exact(b'Type the Enter key when you are ready to continue...')
    case.interrupt(child, rb'(\^C)?\r\ninterrupted before the update began: the Diriduzede firmware is '
                          rb'unchanged\r\nDisconnected\r\nError: Firmware update failed!')
    assert b'succeeded' not in child.before
    case.assert_released()
    with open(case.device.log, 'rb') as f:
        assert b'record' not in f.read().lower()
    case.leave(child)


def test_ctrl_c_during_a_firmware_update(case):
    # At the line's pace the 108 record lines take about 5 s.
    saved = os.path.join(case.dir, 'saved.hex')
    case.start_device('--save-firmware', saved)
    child = case.spawn()
    child.sendline(b'firmware 1 firmware.hex')
    child.expect_exact(b'[n]: ')
    child.sendline(b'y')
    child.expect_exact(b'continue...')
    child.sendline(b'')
    child.expect_exact(b'Connected at 19200', timeout=20)
    time.sleep(1.5)
    child.sendintr()
    start = time.monotonic()
    child.expect(FW_STOPPED)
    done = int(child.match.group(1))
    case.prompt(child)
    assert time.monotonic() - start < PROMPT_TIME
    assert b'Disconnected\r\nError: Firmware update failed!' in child.before
    assert b'succeeded' not in child.before
    assert 0 < done < FW_RECORDS, done
    # Whole record lines only: the loader took exactly those reported.
    assert case.saved_records(saved) == case.hex_records()[:done]
    case.assert_released()
    case.leave(child)
    case.assert_connects()


def test_sigterm_ends_even_an_operators_run(case):
    case.start_device('--silent')
    child = case.spawn()
    child.sendline(b'connect 1')
    child.expect_exact(b'You have 20 seconds to do this...')
    case.assert_locked()
    child.kill(signal.SIGTERM)
    start = time.monotonic()
    child.expect(rb'interrupted while connecting to COM1')
    child.expect(pexpect.EOF)
    child.close()
    assert time.monotonic() - start < PROMPT_TIME
    assert child.exitstatus == 143
    case.assert_released()


@pytest.mark.parametrize('signo, status, args, stdin', [
    pytest.param(signal.SIGINT, 130, ['-c', 'connect 1', '-c', 'help'], b'', id='SIGINT'),
    pytest.param(signal.SIGTERM, 143, ['--bail'], b'connect 1\nhelp\n', id='SIGTERM'),
    pytest.param(signal.SIGHUP, 129, [], b'connect 1\nhelp\n', id='SIGHUP'),
    pytest.param(signal.SIGPIPE, 141, ['-c', 'connect 1'], b'', id='SIGPIPE'),
])
def test_each_signal_ends_the_run_with_its_status(case, signo, status, args, stdin):
    waiting = b'You have 20 seconds to do this...'
    message = b'interrupted while connecting to COM1: the port is closed and the Diriduzede is as it was\n'
    proc, out = case.run_until(args, stdin, waiting)
    case.assert_locked()
    out, err = case.stop(proc, signo, out)
    assert proc.returncode == status
    assert err == message
    # The half line ended; the command after it never ran.
    assert out.endswith(waiting + b'\n'), out[-200:]
    case.assert_released()


def test_scripted_run_at_the_prompt(case):
    case.start_device('--fast')
    proc = subprocess.Popen([case.exe], cwd=case.dir, env=case.env, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    case.procs.append(proc)
    proc.stdin.write(b'help\n')
    proc.stdin.flush()
    time.sleep(0.5)
    out, err = case.stop(proc, signal.SIGINT, b'')
    assert proc.returncode == 130
    assert err == b'interrupted at the prompt: no command was running\n'
    assert out.endswith(b'Command> \n'), out[-100:]


def test_interrupted_firmware_update(case):
    saved = os.path.join(case.dir, 'saved.hex')
    proc, out = case.run_until(['--yes', '-c', 'firmware 1 firmware.hex', '-c', 'help'], b'',
                               b'Connected at 19200', options=('--save-firmware', saved))
    time.sleep(1.5)
    out, err = case.stop(proc, signal.SIGINT, out)
    assert proc.returncode == 130
    m = FW_STOPPED.fullmatch(err)
    assert m is not None, err
    done = int(m.group(1))
    assert 0 < done < FW_RECORDS, done
    assert b'succeeded' not in out
    assert out.endswith(b'Disconnected\nError: Firmware update failed!\n'
                        b'\tPower cycle Diriduzede and try again!\n'), out[-200:]
    assert b'\a' not in out
    assert b'\r' not in out
    assert case.saved_records(saved) == case.hex_records()[:done]
    case.assert_released()
    case.assert_connects()


def test_yes_reads_no_input_and_sends_the_defaults(case):
    """--yes with standard input closed downloads what a typed "yes" to
    both questions downloads."""
    images = {}
    for name, args, stdin in (('typed', [], b'connect 1\ndownload\nyes\nyes\nx\n'),
                              ('yes', ['--yes', '-c', 'connect 1', '-c', 'download'], None)):
        save = os.path.join(case.dir, name)
        os.mkdir(save)
        case.start_device('--fast', '--save-dir', save)
        r = subprocess.run([case.exe] + args, cwd=case.dir, env=case.env, input=stdin,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30,
                           preexec_fn=(lambda: os.close(0)) if stdin is None else None)
        case.device.stop()
        assert r.returncode == 0, r.stdout + r.stderr
        images[name] = [open(os.path.join(save, f), 'rb').read() for f in ('conf.bin', 'rules.bin')]
        if name == 'yes':
            assert b'(yes|no) [no]: yes\n\nWarning: Rules file' in r.stdout
            assert b'(yes|no) [no]: yes\nDownloading Configuration succeeded' in r.stdout
    assert len(images['yes'][0]) == 120
    assert images['yes'] == images['typed']

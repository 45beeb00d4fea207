"""A signal at each point where a firmware update waits on the device: the
power-on wait for the loader's prompt, the sync's answer, the identifier's
answer, between two record lines, the wait for a status that does not come,
the long wait for an unanswered sending's late status, and the wait after
the last line. Each ends the update there: one line on what was stopped,
the update failed and never "succeeded", the port closed and its lock gone,
the run's status 128 + n, and no record line sent after the stop."""
import os
import re
import select
import signal
import subprocess
import time

import pytest

# An interrupt takes effect within 200 ms; the rest is a loaded machine's slack.
STOP_TIME = 1.5
RECORDS = 108
FAILED = b'Disconnected\nError: Firmware update failed!\n\tPower cycle Diriduzede and try again!\n'


def stopped(done):
    return b'interrupted after record %d of %d: power cycle the Diriduzede and start the update again\n' % (
        done, RECORDS)


class Update:
    """One scripted update against a device of its own, watched through the
    device's log and the utility's output until a point is reached."""

    def __init__(self, exe, simulator, folder, options):
        self.link = os.path.join(folder, 'com1')
        self.log_path = os.path.join(folder, 'device.log')
        self.saved = os.path.join(folder, 'saved.hex')
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        self.device, _ = simulator('--log', self.log_path, '--save-firmware', self.saved, *options, link=self.link)
        tty = os.path.realpath(self.link)
        self.lock = '/var/lock/LCK..' + tty[len('/dev/'):].replace('/', '_')
        self.env = dict(os.environ, DIRIDUZEDE_COM1=self.link)
        self.proc = subprocess.Popen([exe, '--yes', '-c', 'firmware 1 firmware.hex'], cwd=folder, env=self.env,
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.out = b''

    def log(self):
        try:
            with open(self.log_path, 'rb') as f:
                return f.read()
        except OSError:
            return b''

    def wait_for(self, in_log=None, in_out=None, limit=30):
        """Reads the output until the log or the output holds the text."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline and self.proc.poll() is None:
            if in_log is not None and in_log in self.log():
                return
            if in_out is not None and in_out in self.out:
                return
            if select.select([self.proc.stdout], [], [], 0.005)[0]:
                self.out += os.read(self.proc.stdout.fileno(), 4096)
        pytest.fail('never reached %r / %r; output %r' % (in_log, in_out, self.out[-300:]))

    def stop(self, signo):
        self.proc.send_signal(signo)
        start = time.monotonic()
        rest, err = self.proc.communicate(timeout=30)
        took = time.monotonic() - start
        self.out += rest
        return err, took

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.communicate()

    def received(self):
        return len(re.findall(rb'received record line', self.log()))

    def saved_records(self):
        try:
            with open(self.saved, 'rb') as f:
                return f.read().split(b'\n')[:-1]
        except OSError:
            return []


@pytest.fixture
def update(exe, simulator, work, copy_examples):
    copy_examples(work, 'firmware.hex')
    with open(os.path.join(work, 'firmware.hex'), 'rb') as f:
        records = [line.rstrip(b'\r\n') for line in f if line.startswith(b':')]
    assert len(records) == RECORDS
    started = []

    def start(*options):
        u = Update(exe, simulator, work, options)
        u.records = records
        started.append(u)
        return u

    yield start
    for u in started:
        u.kill()


def check_stopped(u, signo, err, took, done, kept=None):
    where = 'stdout %r\nstderr %r' % (u.out[-400:], err)
    assert took < STOP_TIME, 'the run ends at once (%.2f s)' % took
    assert u.proc.returncode == 128 + signo, where
    assert err == stopped(done), where
    assert u.out.endswith(FAILED), where
    assert b'succeeded' not in u.out, where
    assert not os.path.exists(u.lock), 'lock file left behind'
    # The loader kept the lines reported (and the one under way, when a
    # sending of it was taken), and none went out after.
    assert u.saved_records() == u.records[:done if kept is None else kept]


# (what is waited on, simulator options, what shows it is reached: in the
# device's log or in the output, record lines done at the stop, and record
# lines the device received)
POINTS = [
    pytest.param(('--silent',), None, b'You have 20 seconds to do this...', 0, 0, id='prompt_wait'),
    pytest.param(('--fast', '--identifier-delay', '20000'), b'identifier: answer held back', None, 0, 0, id='identifier'),
    # Line 30 never answered: the stop comes in the wait for its status or
    # for a late one, before it is sent again.
    pytest.param(('--fast', '--fw-status', '30=none'), b'record line 30: no answer', None, 29, 30, id='no_status'),
]


@pytest.mark.parametrize('signo', [signal.SIGTERM, signal.SIGINT], ids=['SIGTERM', 'SIGINT'])
@pytest.mark.parametrize('options, in_log, in_out, done, received', POINTS)
def test_stop_at_a_wait(update, signo, options, in_log, in_out, done, received):
    u = update(*options)
    u.wait_for(in_log=in_log, in_out=in_out)
    err, took = u.stop(signo)
    check_stopped(u, signo, err, took, done)
    assert b'resending' not in u.out
    assert u.received() == received


def test_stop_after_the_sync(update):
    # The utility waits 200 ms for the sync's answer; the signal must come
    # within them. On a busy machine it may come late: the update then fails
    # for want of the answer, and that attempt is made again.
    for _ in range(5):
        u = update('--fast', '--sync-delay', '3000')
        u.wait_for(in_log=b'sync: answer held back')
        err, took = u.stop(signal.SIGTERM)
        if b'did not synchronize' not in u.out:
            break
        assert err == b'' and u.proc.returncode == 1, (u.out, err)
    check_stopped(u, signal.SIGTERM, err, took, 0)
    assert b'did not synchronize' not in u.out
    assert b'received identifier' not in u.log()


def test_stop_between_record_lines(update):
    # At the line's pace: each line's status is awaited in its time, so the
    # stop comes before the next line goes out.
    u = update()
    u.wait_for(in_log=b'record line 20: answered')
    err, took = u.stop(signal.SIGTERM)
    m = re.fullmatch(rb'interrupted after record (\d+) of 108: .*\n', err)
    assert m is not None, err
    done = int(m.group(1))
    assert 20 <= done < RECORDS
    check_stopped(u, signal.SIGTERM, err, took, done)
    assert u.received() == done


def test_stop_in_the_wait_for_a_late_status(update):
    # Line 30 unanswered, sent again and that sending answered: the first
    # sending's status may still come, and is waited for 3.5 s.
    u = update('--fast', '--fw-status', '30=none')
    u.wait_for(in_log=b'record line 31: answered 0x06')
    err, took = u.stop(signal.SIGTERM)
    # The resending was taken, but line 30 is not done while its first
    # sending may still be answered.
    check_stopped(u, signal.SIGTERM, err, took, 29, kept=30)
    assert b'timed out on Line' in u.out
    assert u.received() == 31


def test_stop_in_the_final_wait(update):
    # After the last line a second is given to a status nothing asked for.
    u = update('--fast')
    u.wait_for(in_log=b'record line 108: answered 0x06')
    err, took = u.stop(signal.SIGTERM)
    check_stopped(u, signal.SIGTERM, err, took, RECORDS)
    assert u.received() == RECORDS

"""A signal in the connect exchange after the banner: while the device is
asked for its "Connected" with ctrl-C, and while the re-sync after a rate
change waits for the prompt. Each closes the port at once with its message,
leaves no lock, runs no later command, and ends a scripted run with
128 + n; at a terminal Ctrl-C goes back to the prompt, not connected."""
import os
import select
import signal
import subprocess
import time

import pexpect
import pytest

# An interrupt takes effect within 200 ms; the rest is a loaded machine's slack.
STOP_TIME = 1.5
CONNECTING = b'interrupted while connecting to COM1: the port is closed and the Diriduzede is as it was'
RATE = b'interrupted while changing the rate: the Diriduzede may be at 19200 baud now; power cycle it and connect again'


class Device:
    def __init__(self, simulator, folder, options):
        self.link = os.path.join(folder, 'com1')
        self.log_path = os.path.join(folder, 'device.log')
        self.proc, _ = simulator('--log', self.log_path, *options, link=self.link)
        tty = os.path.realpath(self.link)
        self.lock = '/var/lock/LCK..' + tty[len('/dev/'):].replace('/', '_')
        self.env = dict(os.environ, DIRIDUZEDE_COM1=self.link)

    def log(self):
        try:
            with open(self.log_path, 'rb') as f:
                return f.read()
        except OSError:
            return b''

    def wait_for(self, text, alive):
        deadline = time.monotonic() + 30
        while text not in self.log():
            assert alive(), 'the utility ended before %r' % text
            assert time.monotonic() < deadline, 'never reached %r' % text
            time.sleep(0.005)


@pytest.fixture
def device(simulator, work):
    return lambda *options: Device(simulator, work, options)


@pytest.mark.parametrize('signo', [signal.SIGTERM, signal.SIGINT], ids=['SIGTERM', 'SIGINT'])
@pytest.mark.parametrize('options, commands, reached, message, last', [
    pytest.param(('--fast', '--attention-delay', '20000'), ['-c', 'connect 1'], b'attention: answer held back',
                 CONNECTING, b'You have 20 seconds to do this...\n', id='attention'),
    pytest.param(('--fast', '--no-prompt'), ['-c', 'connect 1', '-c', 'baud 19200'], b'received CR',
                 RATE, b'Connecting at 19200...\n', id='resync'),
])
def test_scripted_stop(exe, work, device, signo, options, commands, reached, message, last):
    d = device(*options)
    proc = subprocess.Popen([exe] + commands + ['-c', 'help'], cwd=work, env=d.env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    try:
        d.wait_for(reached, lambda: proc.poll() is None)
        # Whatever the utility wrote so far is read as it comes, so that
        # no full pipe holds it up.
        out = b''
        while select.select([proc.stdout], [], [], 0)[0]:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            out += chunk
        proc.send_signal(signo)
        start = time.monotonic()
        rest, err = proc.communicate(timeout=30)
        took = time.monotonic() - start
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
    out += rest
    where = 'stdout %r\nstderr %r' % (out[-300:], err)
    assert took < STOP_TIME, 'the run ends at once (%.2f s)' % took
    assert proc.returncode == 128 + signo, where
    assert err == message + b'\n', where
    # The half line ended; the command after it never ran.
    assert out.endswith(last), where
    assert not os.path.exists(d.lock), 'lock file left behind'


def test_ctrl_c_while_awaiting_the_connected_answer(exe, work, device, terminal):
    d = device('--fast', '--attention-delay', '20000')
    child = terminal(cwd=work, env=d.env, timeout=10)
    child.expect_exact(b'Command> \rCommand> ')
    child.sendline(b'connect 1')
    d.wait_for(b'attention: answer held back', child.isalive)
    child.sendintr()
    start = time.monotonic()
    child.expect_exact(CONNECTING + b'\r\n')
    child.expect_exact(b'Command> \rCommand> ')
    assert time.monotonic() - start < STOP_TIME
    assert b'Connected at' not in child.before
    assert not os.path.exists(d.lock), 'lock file left behind'
    child.sendline(b'download')
    child.expect_exact(b'Error: not Connected!')
    child.sendline(b'x')
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0

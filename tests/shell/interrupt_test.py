#!/usr/bin/python3
"""Interrupts and scripted runs against the simulator: Ctrl-C on a
pseudo-terminal at the prompt and in each device exchange, and the signals
that end a run that no operator watches. Each case checks the message, the
exit status, that the lock file is gone and that the port is free at once,
and that an interrupted update never says "succeeded".

Usage: interrupt_test.py UTILITY SIMULATOR EXAMPLES [unittest arguments]
"""
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import pexpect

EXE = SIM = EXAMPLES = None

# An interrupt takes effect within 200 ms; the rest is a loaded machine's slack.
PROMPT_TIME = 1.5
FW_RECORDS = 108
FW_STOPPED = re.compile(rb'interrupted after record (\d+) of 108: power cycle the Diriduzede '
                        rb'and start the update again\r?\n')


class Device:
    """The simulator on its own, its pty linked at a path of the run's folder,
    serving one session after another until stopped."""

    def __init__(self, folder, *options):
        self.link = os.path.join(folder, 'com1')
        self.log = os.path.join(folder, 'device.log')
        self.proc = subprocess.Popen([SIM, '--link', self.link, '--log', self.log] + list(options),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        line = b''
        deadline = time.monotonic() + 10
        while not line.endswith(b'\n') and time.monotonic() < deadline:
            if select.select([self.proc.stdout], [], [], 0.5)[0]:
                byte = os.read(self.proc.stdout.fileno(), 1)
                if not byte:
                    break
                line += byte
        if not os.path.lexists(self.link):
            self.stop()
            raise RuntimeError('the simulator did not start: %r' % line)
        self.tty = os.path.realpath(self.link)
        self.lock = '/var/lock/LCK..' + self.tty[len('/dev/'):].replace('/', '_')

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.proc.stdout.close()


class Case(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='dz-interrupt-')
        for name in ('station.cfg', 'filters.rules', 'firmware.hex'):
            shutil.copy(os.path.join(EXAMPLES, name), self.dir)
        self.device = None
        self.locks = os.access('/var/lock', os.W_OK)

    def tearDown(self):
        if self.device is not None:
            self.device.stop()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start_device(self, *options):
        self.device = Device(self.dir, *options)
        self.env = dict(os.environ, DIRIDUZEDE_COM1=self.device.link)
        return self.device

    def assert_locked(self):
        if self.locks:
            self.assertTrue(os.path.exists(self.device.lock), 'the port holds its lock while open')

    def assert_released(self):
        """No lock file left, and the port free for the next run at once."""
        self.assertFalse(os.path.exists(self.device.lock), 'lock file left behind')
        r = subprocess.run([EXE, '--list-ports'], env=self.env, stdout=subprocess.PIPE, timeout=30)
        com1 = [line for line in r.stdout.decode().split('\n') if line.startswith('COM1 ')]
        self.assertEqual(len(com1), 1, r.stdout)
        self.assertRegex(com1[0], r'^COM1 +free ')

    def assert_connects(self):
        """A new run connects to the device on the same port at once."""
        r = subprocess.run([EXE, '-c', 'connect 1'], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=self.dir, timeout=30)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn(b'Connected at 9600', r.stdout)

    def saved_records(self, path):
        with open(path, 'rb') as f:
            return f.read().split(b'\n')[:-1]

    def hex_records(self):
        with open(os.path.join(self.dir, 'firmware.hex'), 'rb') as f:
            return [line.rstrip(b'\r\n') for line in f if line.startswith(b':')]


class Operator(Case):
    """Standard input and output a terminal: Ctrl-C goes back to the prompt."""

    def prompt(self, child):
        # On a terminal the line editor draws the prompt again over itself.
        child.expect_exact(b'Command> \rCommand> ')

    def spawn(self):
        child = pexpect.spawn(EXE, cwd=self.dir, env=self.env, timeout=10)
        self.prompt(child)
        return child

    def interrupt(self, child, message):
        child.sendintr()
        start = time.monotonic()
        child.expect(message)
        self.prompt(child)
        self.assertLess(time.monotonic() - start, PROMPT_TIME, 'back at the prompt at once')

    def leave(self, child):
        child.sendline(b'x')
        child.expect(pexpect.EOF)
        child.close()
        self.assertEqual(child.exitstatus, 0)

    def test_ctrl_c_at_the_prompt_drops_the_line(self):
        self.start_device('--fast')
        child = self.spawn()
        child.send(b'configure')
        child.expect_exact(b'configure')
        child.sendintr()
        child.expect_exact(b'\r\nCommand> ')
        # The dropped line did not run: the next line is a command of its own.
        child.sendline(b'dconfigure')
        self.prompt(child)
        self.assertNotIn(b'missing argument', child.before)
        self.assertNotIn(b'Configuration items processed', child.before)
        self.leave(child)

    def test_ctrl_c_while_connecting(self):
        self.start_device('--silent')
        child = self.spawn()
        child.sendline(b'connect 1')
        child.expect_exact(b'You have 20 seconds to do this...')
        self.assert_locked()
        self.interrupt(child, rb'(\^C)?\r\ninterrupted while connecting to COM1: the port is closed '
                              rb'and the Diriduzede is as it was\r\n')
        self.assert_released()
        # Not connected: download refuses.
        child.sendline(b'download')
        child.expect_exact(b'Error: not Connected!')
        self.prompt(child)
        self.leave(child)

    def test_ctrl_c_while_changing_the_rate(self):
        self.start_device('--fast', '--no-prompt')
        child = self.spawn()
        child.sendline(b'connect 1')
        child.expect_exact(b'Connected at 9600')
        self.prompt(child)
        child.sendline(b'baud 19200')
        child.expect_exact(b'Connecting at 19200...')
        time.sleep(0.3)
        self.interrupt(child, rb'interrupted while changing the rate: the Diriduzede may be at 19200 baud now; '
                              rb'power cycle it and connect again\r\n')
        self.assert_released()
        child.sendline(b'download')
        child.expect_exact(b'Error: not Connected!')
        self.leave(child)

    def test_ctrl_c_during_a_download(self):
        # The device never answers the first packet: the utility waits 5 s for it.
        self.start_device('--fast', '--no-reply', '1')
        child = self.spawn()
        for line in (b'configure station.cfg', b'rules filters.rules', b'connect 1'):
            child.sendline(line)
            self.prompt(child)
        child.sendline(b'download')
        time.sleep(0.5)
        self.interrupt(child, rb'interrupted during the download: the Diriduzede may hold part of it; '
                              rb'power cycle it and download again\r\n.*Download failed: -6\r\n'
                              rb'.*Please Power OFF the Diriduzede and power it back on to RESET it\.\r\n'
                              rb'Disconnected\r\n')
        self.assertNotIn(b'reading ack or nak', child.before)
        self.assert_released()
        self.leave(child)

    def test_ctrl_c_at_the_enter_prompt(self):
        self.start_device('--fast')
        child = self.spawn()
        child.sendline(b'firmware 1 firmware.hex')
        child.expect_exact(b'[n]: ')
        child.sendline(b'y')
        child.expect_exact(b'Type the Enter key when you are ready to continue...')
        self.interrupt(child, rb'(\^C)?\r\ninterrupted before the update began: the Diriduzede firmware is '
                              rb'unchanged\r\nDisconnected\r\nError: Firmware update failed!')
        self.assertNotIn(b'succeeded', child.before)
        self.assert_released()
        with open(self.device.log, 'rb') as f:
            self.assertNotIn(b'record', f.read().lower())
        self.leave(child)

    def test_ctrl_c_during_a_firmware_update(self):
        # At the line's pace the 108 record lines take about 5 s.
        saved = os.path.join(self.dir, 'saved.hex')
        self.start_device('--save-firmware', saved)
        child = self.spawn()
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
        self.prompt(child)
        self.assertLess(time.monotonic() - start, PROMPT_TIME)
        self.assertIn(b'Disconnected\r\nError: Firmware update failed!', child.before)
        self.assertNotIn(b'succeeded', child.before)
        self.assertTrue(0 < done < FW_RECORDS, done)
        # Whole record lines only: the loader took exactly those reported.
        self.assertEqual(self.saved_records(saved), self.hex_records()[:done])
        self.assert_released()
        self.leave(child)
        self.assert_connects()

    def test_sigterm_ends_even_an_operators_run(self):
        self.start_device('--silent')
        child = self.spawn()
        child.sendline(b'connect 1')
        child.expect_exact(b'You have 20 seconds to do this...')
        self.assert_locked()
        child.kill(signal.SIGTERM)
        start = time.monotonic()
        child.expect(rb'interrupted while connecting to COM1')
        child.expect(pexpect.EOF)
        child.close()
        self.assertLess(time.monotonic() - start, PROMPT_TIME)
        self.assertEqual(child.exitstatus, 143)
        self.assert_released()


class Script(Case):
    """No operator: the stop, its message on standard error, and 128 + n."""

    def run_until(self, args, stdin, text, options=('--silent',)):
        """Starts the utility and reads its output until text has come."""
        self.start_device(*options)
        proc = subprocess.Popen([EXE] + args, cwd=self.dir, env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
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
        self.assertIn(text, out)
        return proc, out

    def stop(self, proc, signo, out):
        proc.send_signal(signo)
        start = time.monotonic()
        rest, err = proc.communicate(timeout=30)
        self.assertLess(time.monotonic() - start, PROMPT_TIME, 'the run ends at once')
        return out + rest, err

    def test_each_signal_ends_the_run_with_its_status(self):
        waiting = b'You have 20 seconds to do this...'
        message = b'interrupted while connecting to COM1: the port is closed and the Diriduzede is as it was\n'
        cases = [
            (signal.SIGINT, 130, ['-c', 'connect 1', '-c', 'help'], b''),
            (signal.SIGTERM, 143, ['--bail'], b'connect 1\nhelp\n'),
            (signal.SIGHUP, 129, [], b'connect 1\nhelp\n'),
            (signal.SIGPIPE, 141, ['-c', 'connect 1'], b''),
        ]
        for signo, status, args, stdin in cases:
            with self.subTest(signal=signo.name):
                proc, out = self.run_until(args, stdin, waiting)
                self.assert_locked()
                out, err = self.stop(proc, signo, out)
                self.assertEqual(proc.returncode, status)
                self.assertEqual(err, message)
                # The half line ended; the command after it never ran.
                self.assertTrue(out.endswith(waiting + b'\n'), out[-200:])
                self.assert_released()
                self.device.stop()

    def test_at_the_prompt(self):
        self.start_device('--fast')
        proc = subprocess.Popen([EXE], cwd=self.dir, env=self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        proc.stdin.write(b'help\n')
        proc.stdin.flush()
        time.sleep(0.5)
        out, err = self.stop(proc, signal.SIGINT, b'')
        self.assertEqual(proc.returncode, 130)
        self.assertEqual(err, b'interrupted at the prompt: no command was running\n')
        self.assertTrue(out.endswith(b'Command> \n'), out[-100:])

    def test_interrupted_firmware_update(self):
        saved = os.path.join(self.dir, 'saved.hex')
        proc, out = self.run_until(['--yes', '-c', 'firmware 1 firmware.hex', '-c', 'help'], b'',
                                   b'Connected at 19200', options=('--save-firmware', saved))
        time.sleep(1.5)
        out, err = self.stop(proc, signal.SIGINT, out)
        self.assertEqual(proc.returncode, 130)
        m = FW_STOPPED.fullmatch(err)
        self.assertIsNotNone(m, err)
        done = int(m.group(1))
        self.assertTrue(0 < done < FW_RECORDS, done)
        self.assertNotIn(b'succeeded', out)
        self.assertTrue(out.endswith(b'Disconnected\nError: Firmware update failed!\n'
                                     b'\tPower cycle Diriduzede and try again!\n'), out[-200:])
        self.assertNotIn(b'\a', out)
        self.assertNotIn(b'\r', out)
        self.assertEqual(self.saved_records(saved), self.hex_records()[:done])
        self.assert_released()
        self.assert_connects()

    def test_yes_reads_no_input_and_sends_the_defaults(self):
        """--yes with standard input closed downloads what a typed "yes" to
        both questions downloads."""
        images = {}
        for name, args, stdin in (('typed', [], b'connect 1\ndownload\nyes\nyes\nx\n'),
                                  ('yes', ['--yes', '-c', 'connect 1', '-c', 'download'], None)):
            save = os.path.join(self.dir, name)
            os.mkdir(save)
            self.start_device('--fast', '--save-dir', save)
            r = subprocess.run([EXE] + args, cwd=self.dir, env=self.env, input=stdin,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30,
                               preexec_fn=(lambda: os.close(0)) if stdin is None else None)
            self.device.stop()
            self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
            images[name] = [open(os.path.join(save, f), 'rb').read() for f in ('conf.bin', 'rules.bin')]
            if name == 'yes':
                self.assertIn(b'(yes|no) [no]: yes\n\nWarning: Rules file', r.stdout)
                self.assertIn(b'(yes|no) [no]: yes\nDownloading Configuration succeeded', r.stdout)
        self.assertEqual(len(images['yes'][0]), 120)
        self.assertEqual(images['yes'], images['typed'])


if __name__ == '__main__':
    EXE, SIM, EXAMPLES = [os.path.abspath(a) for a in sys.argv[1:4]]
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:])

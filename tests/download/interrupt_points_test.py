#!/usr/bin/python3
"""A signal while the download waits for the answer to each kind of packet:
the configuration's command and data, the rules' command and data, and the
finish. Each ends the download there and the run with 128 + 15: one line on
what was stopped, the download reported as failed, the port closed, and no
packet sent after the one waited on.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

import pytest
from dztest.cases import case

EXE = SIM = EXAMPLES = None


@pytest.fixture(autouse=True)
def programs(exe, sim, examples):
    global EXE, SIM, EXAMPLES
    EXE, SIM, EXAMPLES = exe, sim, examples


COMMANDS = ['-c', 'configure station.cfg', '-c', 'rules filters.rules', '-c', 'connect 1', '-c', 'download']


class TestInterruptPoints:
    def setup_method(self):
        self.work = tempfile.mkdtemp(prefix='dz-stops-')
        for name in ('station.cfg', 'filters.rules'):
            shutil.copy(os.path.join(EXAMPLES, name), self.work)

    def teardown_method(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def log(self):
        try:
            with open(os.path.join(self.work, 'sim.log'), 'rb') as f:
                return f.read()
        except OSError:
            return b''

    def stop_at(self, packet):
        """Runs the download with packet left unanswered and sends SIGTERM
        once the device has it: (run's status, output, error, the device's log)."""
        if os.path.exists(os.path.join(self.work, 'sim.log')):
            os.remove(os.path.join(self.work, 'sim.log'))
        proc = subprocess.Popen([SIM, '--fast', '--log', 'sim.log', '--no-reply', str(packet), '--com', '1', '--',
                                 EXE] + COMMANDS, cwd=self.work, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            deadline = time.monotonic() + 30
            while b'packet %d (' % packet not in self.log() and time.monotonic() < deadline:
                time.sleep(0.05)
            with open('/proc/%d/task/%d/children' % (proc.pid, proc.pid)) as f:
                utility = int(f.read().split()[0])
            os.kill(utility, signal.SIGTERM)
            out, err = proc.communicate(timeout=30)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        return proc.returncode, out, err, self.log()

    def test_each_kind_of_packet(self):
        # (packet number, what succeeded before it)
        cases = [
            (2, b''),  # the configuration's first data packet
            (4, b'Downloading Configuration succeeded\n'),  # the rules' command
            (5, b'Downloading Configuration succeeded\n'),  # the rules' first data packet
            (12, b'Downloading Configuration succeeded\nDownloading Rules succeeded\n'),  # the finish
        ]
        for packet, before in cases:
            with case(packet=packet):
                status, out, err, log = self.stop_at(packet)
                where = 'stdout %r\nstderr %r' % (out, err)
                assert status == (128 + signal.SIGTERM), where
                assert err == (b'interrupted during the download: the Diriduzede may hold part of it; '
                                      b'power cycle it and download again\n')
                # Scripted, into a pipe: the messages come without their bells,
                # the result's meaning after its number.
                assert (out.endswith(b'\nConnected at 9600\n' + before + b'Error: Download failed: -6\n'
                                             b'-6 means: an interrupt stopped the download between two packets\n'
                                             b'Please Power OFF the Diriduzede and power it back on to RESET it.\n'
                                             b'Disconnected\n')), where
                assert (b'packet %d (' % (packet + 1)) not in log
                assert b'power off: the host closed the port' in log

"""Ctrl-C on the Windows build under Wine, which hands a SIGINT of the
program's process to its console handler as CTRL_C_EVENT: the connect
exchange stops at once, says so on standard error, and the run ends with
status 130 (128 + SIGINT, as on Linux); so does a wait at the prompt for a
line from a pipe. scripts/test-windows.sh runs it:

    pytest windows_interrupt_test.py --exe 'wine diriduzede.exe' --sim SIM --com-link PATH
"""
import os
import select
import signal
import subprocess
import time

import pytest


@pytest.fixture
def wine_device(com_link, simulator, work):
    """The simulator, silent, as the Windows build's COM1."""
    if com_link is None:
        pytest.skip('the Windows build under Wine: scripts/test-windows.sh')
    simulator('--log', os.path.join(work, 'sim.log'), '--silent', link=com_link, cwd=work,
              stderr=None)


def test_ctrl_c_ends_the_connect_and_the_wait_at_the_prompt(exe_argv, wine_device, work):
    proc = subprocess.Popen(exe_argv + ['-c', 'connect 1', '-c', 'help'], cwd=work,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = b''
    deadline = time.monotonic() + 30
    while b'do this...' not in out and time.monotonic() < deadline:
        if select.select([proc.stdout], [], [], 0.5)[0]:
            chunk = os.read(proc.stdout.fileno(), 4096)
            if not chunk:
                break
            out += chunk
    if b'do this...' not in out:
        proc.kill()
        pytest.fail('no connect wait: %r' % out)
    time.sleep(0.5)
    proc.send_signal(signal.SIGINT)
    start = time.monotonic()
    rest, err = proc.communicate(timeout=30)
    took = time.monotonic() - start
    out += rest
    problems = []
    if proc.returncode != 130:
        problems.append('exit status %d, expected 130' % proc.returncode)
    if err.replace(b'\r\n', b'\n') != (b'interrupted while connecting to COM1: the port is closed '
                                       b'and the Diriduzede is as it was\n'):
        problems.append('standard error %r' % err)
    if not out.endswith(b'do this...\r\n'):
        problems.append('standard output ends %r' % out[-80:])
    # Wine's own start-up and exit add to the 200 ms.
    if took > 3:
        problems.append('ended %.1f s after Ctrl-C' % took)

    # At the prompt, waiting for a line of a pipe that stays open.
    proc = subprocess.Popen(exe_argv, cwd=work, stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    proc.stdin.write(b'help\n')
    proc.stdin.flush()
    out = b''
    while out.count(b'Command> ') < 2 and select.select([proc.stdout], [], [], 30)[0]:
        chunk = os.read(proc.stdout.fileno(), 4096)
        if not chunk:
            break
        out += chunk
    time.sleep(0.5)
    proc.send_signal(signal.SIGINT)
    start = time.monotonic()
    try:
        # Standard input stays open: only the interrupt may end the wait.
        proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        proc.kill()
        pytest.fail('still waiting at the prompt after Ctrl-C')
    took = time.monotonic() - start
    rest, err = proc.communicate(timeout=30)
    if proc.returncode != 130:
        problems.append('at the prompt: exit status %d, expected 130' % proc.returncode)
    # Wine cannot cancel the read of a pipe: the handler ends the run.
    if err.replace(b'\r\n', b'\n') not in (b'interrupted at the prompt: no command was running\n',
                                            b'interrupted while waiting for input\n'):
        problems.append('at the prompt: standard error %r' % err)
    if took > 3:
        problems.append('at the prompt: ended %.1f s after Ctrl-C' % took)
    assert not problems, '; '.join(problems)

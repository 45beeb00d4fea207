"""Running the programs: the utility under the simulator as its COM port,
or the simulator on its own, reached through its pseudo-terminal."""
import os
import select
import signal
import subprocess
import termios
import time


def sim_command(sim, options, com=1):
    """The simulator's command line that runs a program, given after it,
    with the simulator's pty as COMcom."""
    return [sim, '--com', str(com)] + list(options) + ['--']


def start_sim(sim, options, link=None, cwd=None, stderr=None, wait=10):
    """Starts the simulator on its own; with link, its pty is linked there
    too (the COM port of a Windows build under Wine). Returns the process
    and its pty's path once it has printed the path, which it does when the
    pty (and the link) are ready. Raises RuntimeError if it does not."""
    argv = [sim] + (['--link', link] if link else []) + list(options)
    if link and os.path.lexists(link):
        os.remove(link)
    proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=stderr)
    ready = b''
    deadline = time.monotonic() + wait
    while not ready.endswith(b'\n'):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([proc.stdout], [], [], left)[0]:
            break
        byte = os.read(proc.stdout.fileno(), 1)
        if not byte:
            break
        ready += byte
    if not ready.endswith(b'\n') or (link and not os.path.lexists(link)):
        stop_sim(proc)
        raise RuntimeError('the simulator did not start: %s printed %r, exit status %s'
                           % (' '.join(argv), ready, proc.returncode))
    return proc, ready.decode().strip()


def stop_sim(proc):
    """Ends a simulator that start_sim started, and waits for it."""
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    proc.stdout.close()


def run_under_sim(sim, exe, options, cwd, stdin=b'', timeout=120, env=None, com_link=None):
    """Runs exe (a command as a list) with the simulator as COM1 and returns
    the finished run, its output captured. With com_link the simulator runs
    on its own for the length of the run, its pty linked at com_link.
    A run that outlives timeout raises subprocess.TimeoutExpired."""
    if com_link is None:
        return subprocess.run(sim_command(sim, options) + list(exe), input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=cwd,
                              timeout=timeout, env=env)
    linked, _ = start_sim(sim, options, link=com_link, cwd=cwd)
    try:
        return subprocess.run(exe, input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              cwd=cwd, timeout=timeout, env=env)
    finally:
        stop_sim(linked)


def open_port(path, speed=termios.B9600):
    """Opens a pty as the utility opens its port: raw 8N1 at speed."""
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY)
    a = termios.tcgetattr(fd)
    a[0] = a[1] = a[3] = 0
    a[2] = termios.CS8 | termios.CREAD | termios.CLOCAL
    a[4] = a[5] = speed
    termios.tcsetattr(fd, termios.TCSANOW, a)
    return fd

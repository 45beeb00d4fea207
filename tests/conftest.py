"""The fixtures of the Python tests: the programs under test and the folders
they use (given by ctest as options, or found in the default build), a
folder of the test's own, the utility at a terminal, and the simulator."""
import os
import re
import shlex
import shutil
import subprocess
import sys

import pytest

TESTS = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(TESTS)
sys.path.insert(0, os.path.join(TESTS, 'support'))

from dztest.programs import start_sim, stop_sim  # noqa: E402


def project_version():
    """The version the build gives itself: the project's numbers and its letter."""
    with open(os.path.join(ROOT, 'CMakeLists.txt'), encoding='utf-8') as f:
        text = f.read()
    numbers = re.search(r'project\(diriduzede VERSION ([0-9.]+)', text).group(1)
    letter = re.search(r'set\(DZ_VERSION_SUFFIX ([^)]*)\)', text)
    return numbers + (letter.group(1).strip() if letter else '')


def pytest_addoption(parser):
    build = os.path.join(ROOT, 'build')
    g = parser.getgroup('diriduzede', 'the programs under test (default: the default build)')
    g.addoption('--exe', default=os.path.join(build, 'diriduzede'),
                help='the utility, or a command line that runs it (as "wine diriduzede.exe")')
    g.addoption('--sim', default=os.path.join(build, 'diriduzede-sim'), help='the device simulator')
    g.addoption('--examples', default=os.path.join(ROOT, 'examples'), help='the example files')
    g.addoption('--shim', default=os.path.join(build, 'tests', 'support', 'libdz_fault_shim.so'),
                help='the fault shim the fault tests preload')
    g.addoption('--build-dir', default=build, help='the build tree')
    g.addoption('--source-dir', default=ROOT, help='the source tree')
    g.addoption('--cmake', default=shutil.which('cmake') or 'cmake', help='the cmake of the build')
    g.addoption('--nm', default='nm', help='the nm of the build\'s toolchain')
    g.addoption('--dz-version', default=None, help='the version the build gives itself')
    g.addoption('--com-link', default=None, metavar='PATH',
                help='run the simulator on its own with its pty linked at PATH (a Wine COM port)')
    g.addoption('--skipped-status', type=int, default=0, metavar='N',
                help='the exit status when every test was skipped (ctest\'s SKIP_RETURN_CODE)')
    d = parser.getgroup('draws', 'the tests of drawn cases')
    d.addoption('--seed', type=int, default=None, help='the seed of the draws (default: the test\'s own)')
    d.addoption('--draws', type=int, default=None, help='how many draws (default: the test\'s own)')
    d.addoption('--draw', type=int, default=None, metavar='I', help='run only this draw of the seed')


def pytest_sessionfinish(session, exitstatus):
    status = session.config.getoption('skipped_status')
    reporter = session.config.pluginmanager.get_plugin('terminalreporter')
    if status and exitstatus == 0 and reporter is not None:
        stats = reporter.stats
        if stats.get('skipped') and not stats.get('passed'):
            session.exitstatus = status


def existing(path, what):
    if not os.path.exists(path):
        pytest.fail('%s %s is not there: build it first, or give its path (pytest --help)' % (what, path))
    return os.path.abspath(path)


@pytest.fixture(scope='session')
def exe_argv(request):
    """The utility as a command line: a path, or a command that runs it."""
    argv = shlex.split(request.config.getoption('exe'))
    if len(argv) == 1:
        argv = [existing(argv[0], 'the utility')]
    return argv


@pytest.fixture(scope='session')
def exe(exe_argv):
    """The path of the utility, for tests that run it on this system only."""
    if len(exe_argv) != 1:
        pytest.skip('needs the utility itself, not %s' % ' '.join(exe_argv))
    return exe_argv[0]


@pytest.fixture(scope='session')
def sim(request):
    return existing(request.config.getoption('sim'), 'the simulator')


@pytest.fixture(scope='session')
def examples(request):
    return existing(request.config.getoption('examples'), 'the examples folder')


@pytest.fixture(scope='session')
def shim(request):
    return existing(request.config.getoption('shim'), 'the fault shim')


@pytest.fixture(scope='session')
def build_dir(request):
    return existing(request.config.getoption('build_dir'), 'the build tree')


@pytest.fixture(scope='session')
def source_dir(request):
    return existing(request.config.getoption('source_dir'), 'the source tree')


@pytest.fixture(scope='session')
def cmake(request):
    return request.config.getoption('cmake')


@pytest.fixture(scope='session')
def nm(request):
    return request.config.getoption('nm')


@pytest.fixture(scope='session')
def dz_version(request):
    return request.config.getoption('dz_version') or project_version()


@pytest.fixture(scope='session')
def com_link(request):
    """Where the simulator's pty is linked for a Windows build under Wine, or None."""
    return request.config.getoption('com_link')


@pytest.fixture
def work(tmp_path):
    """A folder of the test's own, as a path string."""
    return str(tmp_path)


@pytest.fixture
def copy_examples(examples):
    """Copies the named example files (all when none is named) into a folder."""
    def copy(folder, *names):
        for name in names or sorted(os.listdir(examples)):
            shutil.copy(os.path.join(examples, name), folder)
        return folder
    return copy


@pytest.fixture
def simulator(sim):
    """Starts the simulator on its own (dztest.programs.start_sim) and
    returns its process and its pty's path; every one started is stopped
    at the end of the test."""
    started = []

    def start(*options, link=None, cwd=None, stderr=subprocess.DEVNULL):
        proc, path = start_sim(sim, list(options), link=link, cwd=cwd, stderr=stderr)
        started.append(proc)
        return proc, path

    yield start
    for proc in reversed(started):
        stop_sim(proc)


@pytest.fixture
def terminal(exe_argv):
    """Spawns the utility at a terminal (pexpect); every child is closed at
    the end of the test."""
    pexpect = pytest.importorskip('pexpect')
    children = []

    def spawn(args=(), cwd=None, env=None, timeout=10):
        child = pexpect.spawn(exe_argv[0], list(exe_argv[1:]) + list(args), cwd=cwd, env=env,
                              timeout=timeout)
        children.append(child)
        return child

    yield spawn
    for child in children:
        if child.isalive():
            child.close(force=True)

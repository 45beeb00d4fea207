"""The manual pages: mandoc's lint finds nothing, and each program's page
documents exactly the options its --help lists."""
import os
import re
import shutil
import subprocess

import pytest

PAGES = ('diriduzede.1', 'diriduzede-sim.1', 'diriduzede-station.5', 'diriduzede-rules.5')


def section_dir(page):
    return 'man' + page.rsplit('.', 1)[1]


def help_options(exe):
    out = subprocess.run([exe, '--help'], stdout=subprocess.PIPE, timeout=30, check=True).stdout
    return set(re.findall(r'^\s+(?:-\w, )?--([a-z][a-z0-9-]*)', out.decode(), re.M))


def page_options(man_dir, page):
    with open(os.path.join(man_dir, page), encoding='utf-8') as f:
        return set(re.findall(r'^\.It (?:Fl \S+ , )?Fl -([a-z][a-z0-9-]*)', f.read(), re.M))


@pytest.fixture(scope='module')
def man_dir(source_dir):
    return os.path.join(source_dir, 'man')


def test_pages_pass_mandoc_lint(man_dir, work):
    mandoc = shutil.which('mandoc')
    makewhatis = shutil.which('makewhatis') or shutil.which('makewhatis', path='/usr/sbin:/sbin')
    if not mandoc or not makewhatis:
        pytest.skip('mandoc is not installed (scripts/deps.sh installs it)')
    manpath = work
    # The pages refer to each other: lint them installed side by side.
    for p in PAGES:
        os.makedirs(os.path.join(manpath, section_dir(p)), exist_ok=True)
        shutil.copy(os.path.join(man_dir, p), os.path.join(manpath, section_dir(p)))
    subprocess.run([makewhatis, manpath], check=True)
    r = subprocess.run([mandoc, '-Tlint', '-W', 'style', '-M', manpath]
                       + [os.path.join(manpath, section_dir(p), p) for p in PAGES],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    assert (r.returncode, r.stdout.decode()) == (0, '')


@pytest.mark.parametrize('program, page', [('utility', 'diriduzede.1'), ('simulator', 'diriduzede-sim.1')])
def test_every_option_is_documented(request, man_dir, program, page):
    exe = request.getfixturevalue({'utility': 'exe', 'simulator': 'sim'}[program])
    listed = help_options(exe)
    assert 'help' in listed
    assert page_options(man_dir, page) == listed

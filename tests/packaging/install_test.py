"""cmake --install lays out the programs, the manual pages and the documents,
under --prefix and under DESTDIR, and the installed programs run."""
import os
import subprocess

import pytest

EXPECTED = {
    'bin/diriduzede', 'bin/diriduzede-sim',
    'share/man/man1/diriduzede.1', 'share/man/man1/diriduzede-sim.1',
    'share/man/man5/diriduzede-station.5', 'share/man/man5/diriduzede-rules.5',
    'share/doc/diriduzede/README.md', 'share/doc/diriduzede/LICENSE',
    'share/doc/diriduzede/copyright', 'share/doc/diriduzede/changelog',
    'share/doc/diriduzede/examples/station.cfg', 'share/doc/diriduzede/examples/filters.rules',
    'share/doc/diriduzede/examples/firmware.hex',
    'share/bash-completion/completions/diriduzede', 'share/bash-completion/completions/diriduzede-sim',
}


def tree(root):
    found = set()
    for d, _, files in os.walk(root):
        for f in files:
            found.add(os.path.relpath(os.path.join(d, f), root))
    return found


def install(cmake, build, prefix, destdir=None):
    env = dict(os.environ)
    env.pop('DESTDIR', None)
    if destdir is not None:
        env['DESTDIR'] = destdir
    r = subprocess.run([cmake, '--install', build, '--prefix', prefix], env=env,
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        pytest.fail('cmake --install:\n' + r.stdout.decode(errors='replace'))


def test_install_layout(cmake, build_dir, dz_version, work):
    failed = []
    prefix = os.path.join(work, 'prefix')
    install(cmake, build_dir, prefix)
    got = tree(prefix)
    if got != EXPECTED:
        failed.append('--prefix: missing %s, unexpected %s'
                      % (sorted(EXPECTED - got), sorted(got - EXPECTED)))
    for exe, first in (('diriduzede', 'diriduzede ' + dz_version),
                       ('diriduzede-sim', 'diriduzede-sim (diriduzede) ' + dz_version)):
        path = os.path.join(prefix, 'bin', exe)
        if not os.access(path, os.X_OK):
            failed.append('%s is not executable' % path)
            continue
        out = subprocess.run([path, '--version'], stdout=subprocess.PIPE, timeout=30).stdout
        if out.decode().split('\n')[0] != first:
            failed.append('%s --version: %r, expected %r first' % (exe, out, first))

    # The Debian changelog names the version being packaged.
    with open(os.path.join(prefix, 'share/doc/diriduzede/changelog'), encoding='utf-8') as f:
        head = f.readline()
    if not head.startswith('diriduzede (%s) ' % dz_version):
        failed.append('changelog begins %r, not with version %s' % (head, dz_version))

    dest = os.path.join(work, 'dest')
    install(cmake, build_dir, '/usr', destdir=dest)
    got = tree(os.path.join(dest, 'usr'))
    if got != EXPECTED or set(os.listdir(dest)) != {'usr'}:
        failed.append('DESTDIR: got %s' % sorted(tree(dest)))
    assert not failed, '\n'.join(failed)

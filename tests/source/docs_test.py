#!/usr/bin/python3
"""The documents a newcomer reads: the README stays short and opens with its
two commands, and every path, link and option the documents name exists.

Run by pytest, with the programs from the shared fixtures.
"""
import os
import re
import subprocess

import pytest
from dztest.cases import case

SOURCE = EXE = SIM = None


@pytest.fixture(autouse=True)
def programs(source_dir, exe, sim):
    global SOURCE, EXE, SIM
    SOURCE, EXE, SIM = source_dir, exe, sim


DOCUMENTS = ('README.md', 'HACKING.md', 'ARCHITECTURE.md', os.path.join('docs', 'DEPARTURES.md'))
# The folders of the checkout that a document may name a path in.
TOP = ('scripts/', 'examples/', 'man/', 'tests/', 'packaging/', 'bench/', 'docs/', 'src/', 'sim/', '.ci/',
       'cmake/')


def read(name):
    with open(os.path.join(SOURCE, name), encoding='utf-8') as f:
        return f.read()


def code_pieces(text):
    """Every `code` span and indented code line."""
    return re.findall(r'`([^`\n]+)`', text) + [line for line in text.split('\n') if line.startswith('    ')]


def code_words(text):
    return [w for p in code_pieces(text) for w in p.split()]


def is_placeholder(path):
    """tests/fuzz/corpus/TARGET/, build-windows/diriduzede-<version>-win64.zip"""
    return '<' in path or '*' in path or any(part.isupper() and '.' not in part for part in path.split('/'))


class TestDocuments:
    def test_readme_is_short_and_opens_with_the_two_commands(self):
        lines = read('README.md').split('\n')
        assert len(lines) < 200
        first_screens = '\n'.join(lines[:40])
        for command in ('scripts/demo.sh', 'scripts/test.sh'):
            with case(command=command):
                assert ('\n    ' + command + '\n') in first_screens
                assert os.access(os.path.join(SOURCE, command), os.X_OK)

    def test_named_paths_and_links_exist(self):
        for doc in DOCUMENTS:
            text = read(doc)
            folder = os.path.dirname(doc)
            paths = {w.strip('.,;:()') for w in code_words(text)}
            paths = {p for p in paths if p.startswith(TOP) and not is_placeholder(p)}
            links = {m for m in re.findall(r'\]\(([^)#]+)\)', text) if '://' not in m}
            for path in sorted(paths):
                with case(doc=doc, path=path):
                    assert os.path.exists(os.path.join(SOURCE, path))
            for link in sorted(links):
                with case(doc=doc, link=link):
                    assert os.path.exists(os.path.join(SOURCE, folder, link))

    def test_options_named_in_the_readme_exist(self):
        helps = ''
        for program in (EXE, SIM):
            helps += subprocess.run([program, '--help'], stdout=subprocess.PIPE, timeout=30).stdout.decode()
        known = set(re.findall(r'--[a-z][a-z-]*', helps))
        ours = ('build/diriduzede', 'diriduzede', 'scripts/demo.sh')
        named = set()
        for piece in code_pieces(read('README.md')):
            words = piece.split()
            # An option alone, or on one of our command lines (DIRIDUZEDE_COM1=... first).
            while words and '=' in words[0] and not words[0].startswith('-'):
                words = words[1:]
            if words and (words[0].startswith('--') or words[0] in ours):
                named |= {re.match(r'--[a-z][a-z-]*', w).group(0) for w in words if re.match(r'--[a-z]', w)}
        assert named
        assert sorted(named - known) == []

"""Reading transcripts (*.t): their sections, and the escapes of the lines
in stdin, stdout and file sections. tests/transcript.py tells the format."""
import os

TESTS = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

ESCAPES = {'a': 7, 't': 9, 'r': 13, 'n': 10, '0': 0, '\\': 92}


def decode(lines):
    return decode_pattern(lines)[0]


def decode_pattern(lines):
    """The bytes of lines, and the set of positions written as \\? (any byte)."""
    out = bytearray()
    wild = set()
    for line in lines:
        newline = True
        i = 0
        while i < len(line):
            c = line[i]
            if c == '\\':
                if i + 1 == len(line):
                    newline = False
                    break
                n = line[i + 1]
                if n in ESCAPES:
                    out.append(ESCAPES[n])
                    i += 2
                    continue
                if n == 'x':
                    out.append(int(line[i + 2:i + 4], 16))
                    i += 4
                    continue
                if n == '?':
                    wild.add(len(out))
                    out.append(ord('?'))
                    i += 2
                    continue
                raise ValueError('bad escape \\%s in %r' % (n, line))
            out += c.encode('utf-8')
            i += 1
        if newline:
            out.append(10)
    return bytes(out), wild


def parse(path):
    """The sections of the transcript at path: [name, argument, lines]."""
    sections = []
    with open(path, encoding='utf-8') as f:
        text = f.read().split('\n')
    if text and text[-1] == '':
        text.pop()
    current = None
    for line in text:
        if line.startswith('--- '):
            words = line[4:].split(None, 1)
            current = [words[0], words[1] if len(words) > 1 else '', []]
            sections.append(current)
        elif current is not None:
            current[2].append(line)
    return sections


def startup_text():
    """What the utility prints at start-up: banner, summary, blank line."""
    with open(os.path.join(TESTS, 'shell', 'startup.out'), encoding='utf-8') as f:
        lines = f.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return decode(lines)

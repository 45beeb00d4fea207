#!/usr/bin/python3
"""Firmware updates under drawn schedules of late, refused, unanswered and
fatal statuses, each verdict checked against what the simulated device
itself kept (dztest.fwtruth): "succeeded" exactly when the device holds the
whole file and last answered ACK. The draws are fixed by the seed; most run
with --fast, some at the line's pace.

Run by pytest, with the programs from the shared fixtures; --seed, --draws
and --draw (one draw of the seed alone) choose the draws."""
import concurrent.futures
import random

from dztest import fwtruth

PACE_SHARE = 0.2
SEED = 20240611
DRAWS = 36
JOBS = 2


def one(exe, sim, seed, number):
    rng = random.Random('%s-%d' % (seed, number))
    opts, delays, statuses = fwtruth.draw(rng, len(fwtruth.records(fwtruth.HEX)))
    pace = rng.random() < PACE_SHARE
    limit = fwtruth.bound(delays, statuses, pace)
    problems, out, log, took = fwtruth.run(exe, sim, opts, pace=pace, timeout=limit + 30)
    if took > limit and not problems:
        problems.append('took %.1f s, more than its bound %.1f s' % (took, limit))
    return number, opts + ([] if not pace else ['(at the line\'s pace)']), problems, out, log


def test_drawn_schedules(exe, sim, pytestconfig):
    seed = pytestconfig.getoption('seed') or SEED
    draw = pytestconfig.getoption('draw')
    numbers = [draw] if draw is not None else range(1, (pytestconfig.getoption('draws') or DRAWS) + 1)
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=JOBS) as pool:
        for number, opts, problems, out, log in pool.map(lambda n: one(exe, sim, seed, n), numbers):
            if problems:
                failures.append('draw %d (%s): %s\n--- output, end:\n%s\n--- simulator log, end:\n%s'
                                % (number, ' '.join(opts), '; '.join(problems),
                                   out[-1200:].decode('latin-1'), log[-2500:]))
    assert not failures, '%d of %d draws of seed %d failed:\n%s' % (len(failures), len(numbers), seed,
                                                                     '\n'.join(failures))

#!/usr/bin/python3
"""Firmware updates under drawn schedules of late, refused, unanswered and
fatal statuses, each verdict checked against what the simulated device
itself kept (dztest.fwtruth): "succeeded" exactly when the device holds the
whole file and last answered ACK. The draws are fixed by the seed; most run
with --fast, some at the line's pace.

Usage: truth_test.py --exe UTILITY --sim SIMULATOR [--seed S] [--draws N]
       [--jobs J] [--draw I]"""
import argparse
import concurrent.futures
import os
import random
import sys

from dztest import fwtruth

PACE_SHARE = 0.2


def one(args, seed, number):
    rng = random.Random('%s-%d' % (seed, number))
    opts, delays, statuses = fwtruth.draw(rng, len(fwtruth.records(fwtruth.HEX)))
    pace = rng.random() < PACE_SHARE
    limit = fwtruth.bound(delays, statuses, pace)
    problems, out, log, took = fwtruth.run(args.exe, args.sim, opts, pace=pace, timeout=limit + 30)
    if took > limit and not problems:
        problems.append('took %.1f s, more than its bound %.1f s' % (took, limit))
    return number, opts + ([] if not pace else ['(at the line\'s pace)']), problems, out, log


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--exe', required=True)
    ap.add_argument('--sim', required=True)
    ap.add_argument('--seed', type=int, default=20240611)
    ap.add_argument('--draws', type=int, default=30)
    ap.add_argument('--jobs', type=int, default=2)
    ap.add_argument('--draw', type=int, help='run only this draw of the seed')
    args = ap.parse_args()
    args.exe, args.sim = os.path.abspath(args.exe), os.path.abspath(args.sim)
    numbers = [args.draw] if args.draw is not None else range(1, args.draws + 1)
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for number, opts, problems, out, log in pool.map(lambda n: one(args, args.seed, n), numbers):
            if problems:
                failed += 1
                print('FAIL: draw %d (%s): %s\n--- output, end:\n%s\n--- simulator log, end:\n%s'
                      % (number, ' '.join(opts), '; '.join(problems),
                         out[-1200:].decode('latin-1'), log[-2500:]), flush=True)
    print('%d draws of seed %d, %d failed' % (len(numbers), args.seed, failed))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()

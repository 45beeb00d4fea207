#!/usr/bin/env bash
# Line and branch coverage of src/ over the whole test suite: builds the
# "coverage" preset into build-coverage/, runs every test with fresh counts,
# and prints a table per file of src/ (lines, then branches) and the totals.
# A tool for developers, not a gate: no figure is enforced.
# Usage: scripts/coverage.sh [ctest arguments, e.g. -R transcript/]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh gcovr
cmake --preset coverage
cmake --build --preset coverage

# Fresh counts. Some tests run the utility as nobody: it must be able to
# write its counts beside the root's, so the folders that get them are open
# to all and the counts are made with umask 0.
find build-coverage -name '*.gcda' -delete
find build-coverage -name '*.gcno' -printf '%h\n' | sort -u | xargs -r chmod a+rwx
status=0
(umask 0000 && ctest --preset coverage "$@") || status=$?
[ "$status" -eq 0 ] || echo "coverage.sh: some tests failed (status $status); the counts are those of the run" >&2

# The coverage build's own hook is no part of the utility.
opts=(--root . --filter 'src/' --exclude 'src/ground/coverage' --exclude-unreachable-branches
      --exclude-throw-branches build-coverage)
echo
echo "Lines per file of src/:"
gcovr "${opts[@]}" --txt
echo
echo "Branches per file of src/:"
gcovr "${opts[@]}" --branches --txt --print-summary
exit "$status"

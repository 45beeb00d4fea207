#!/usr/bin/env bash
# Builds everything and runs every test, then says how long that took: the
# time depends on the machine and its load, and many tests wait out real
# serial time-outs.
set -euo pipefail
cd "$(dirname "$0")/.."
trap 'echo "scripts/test.sh: $((SECONDS / 60)) min $((SECONDS % 60)) s"' EXIT
scripts/deps.sh
cmake --workflow --preset default

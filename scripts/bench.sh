#!/usr/bin/env bash
# The benchmark: builds the default preset's utility and simulator, then
# measures the transfers on the paced simulator against their line time, the
# utility's CPU, start-up and memory, and the HEX verifier against srec_info.
# Prints one table (see bench/README.md), then how long the run took.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh srecord
scripts/build-programs.sh
cc -O2 -Wall -Wextra -o build/measure bench/measure.c
python3 bench/bench.py "$root/build"
echo "scripts/bench.sh: $((SECONDS / 60)) min $((SECONDS % 60)) s" >&2

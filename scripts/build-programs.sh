#!/usr/bin/env bash
# Builds the default preset's utility and simulator when they are not up to
# date, quietly: it says so only when it compiles, and shows the build's
# output only when the build fails. For scripts/demo.sh and scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -x build/diriduzede ] && [ -x build/diriduzede-sim ]; then
  note="Building the utility and the simulator..."
  said=no
else
  echo "Building the utility and the simulator (first time: about 20 s)..." >&2
  said=yes
fi
log="$(mktemp "${TMPDIR:-/tmp}/dz-build.XXXXXX")"
trap 'rm -f "$log"' EXIT
if ! { cmake --preset default && cmake --build --preset default --target diriduzede diriduzede-sim; } 2>&1 |
    while IFS= read -r line; do
      printf '%s\n' "$line" >>"$log"
      if [ "$said" = no ] && [[ "$line" =~ \ (Building|Linking)\  ]]; then
        echo "$note" >&2
        said=yes
      fi
    done; then
  cat "$log" >&2
  exit 1
fi

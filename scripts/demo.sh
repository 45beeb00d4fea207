#!/usr/bin/env bash
# Builds the utility and the device simulator if needed, and starts the
# utility in examples/ with a simulated Diriduzede as COM1.
# Usage: scripts/demo.sh [simulator options]   (scripts/demo.sh --help lists them)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
scripts/build-programs.sh
for a in "$@"; do
  case "$a" in
    --help|-h)
      cat <<'USAGE'
Usage: scripts/demo.sh [simulator options]
Starts the utility in examples/ with a simulated Diriduzede as COM1. The
options go to the simulated device, to make it misbehave; the demo gives it
--com 1 and --log build/demo-device.log itself. They are diriduzede-sim's
options, listed in its own usage:

USAGE
      exec "$root/build/diriduzede-sim" --help ;;
    --version) exec "$root/build/diriduzede-sim" --version ;;
  esac
done
log="$root/build/demo-device.log"
echo "The simulated Diriduzede is COM1; what it receives and sends is logged in build/demo-device.log." >&2
echo "At the prompt, Tab completes commands, files and ports, and the arrow keys edit and recall lines." >&2
cd "$root/examples"
exec "$root/build/diriduzede-sim" "$@" --com 1 --log "$log" -- "$root/build/diriduzede"

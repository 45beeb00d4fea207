#!/usr/bin/env bash
# Installs the npm package the land data is generated from, at the version
# scripts/make-land-data.py expects, into DIR (default build/npm); prints the
# package's folder. Nothing is installed when it is there already.
# Usage: scripts/fetch-world-atlas.sh [DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build/npm}"
version=2.0.2
package="$dir/node_modules/world-atlas"
if ! grep -qs "\"version\": \"$version\"" "$package/package.json"; then
  command -v npm >/dev/null || "$root/scripts/deps.sh" nodejs npm >&2
  mkdir -p "$dir"
  npm install --prefix "$dir" --no-audit --no-fund --ignore-scripts --no-save "world-atlas@$version" >&2
fi
echo "$package"

#!/usr/bin/env bash
# Builds the .deb and the Windows zip of the last commit twice, in two
# temporary folders with different paths, clock times, umasks and time zones,
# and checks that both builds give the same bytes: the .deb, the programs in
# it, the zip and diriduzede.exe. On a difference it shows what differs, with
# diffoscope when it is installed; at the end it says how long it took.
# Usage: scripts/repro.sh [--keep]   (--keep leaves the two builds in place)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
keep=no
case "${1:-}" in
  --keep) keep=yes ;;
  "") ;;
  *) echo "Usage: scripts/repro.sh [--keep]" >&2; exit 2 ;;
esac
scripts/deps.sh dpkg-dev file g++-mingw-w64-x86-64 faketime
work=
finish() {
  [ "$keep" = yes ] || [ -z "$work" ] || rm -rf "$work"
  echo "scripts/repro.sh: $((SECONDS / 60)) min $((SECONDS % 60)) s" >&2
}
trap finish EXIT

commit="$(git rev-parse HEAD)"
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "Uncommitted changes are not built: this checks the last commit, ${commit:0:7}." >&2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/dz-repro.XXXXXX")"
[ "$keep" = no ] || echo "The builds stay in $work." >&2

# build DIR UMASK TZ [FAKETIME-OFFSET]: a fresh checkout of the commit in
# DIR, both packages built there. SOURCE_DATE_EPOCH is left to the build to find.
build() {
  local dir=$1 mask=$2 zone=$3 offset=${4:-}
  local clock=()
  [ -z "$offset" ] || clock=(faketime -f "$offset")
  mkdir -p "$(dirname "$dir")"
  git clone -q --shared --no-checkout "$(git rev-parse --path-format=absolute --git-common-dir)" "$dir"
  # (set -e does not hold in a subshell whose status is tested: hence the &&.)
  (
    umask "$mask" && cd "$dir" && git checkout -q --detach "$commit" &&
    unset SOURCE_DATE_EPOCH && export TZ="$zone" &&
    # The tests are not in the packages: the programs build alone.
    "${clock[@]}" cmake --preset default -DBUILD_TESTING=OFF &&
    "${clock[@]}" cmake --build --preset default &&
    "${clock[@]}" cpack --preset deb &&
    "${clock[@]}" cmake --preset windows &&
    "${clock[@]}" cmake --build --preset windows &&
    "${clock[@]}" cpack --preset windows-zip
  ) >"$dir.log" 2>&1 || { echo "The build in $dir failed:" >&2; tail -n 30 "$dir.log" >&2; exit 1; }
}

a="$work/a/diriduzede"
b="$work/second/checkout-of/diriduzede-at-a-longer-path"
start=$SECONDS
echo "Building ${commit:0:7} in $a (umask 022, today's clock, UTC)..." >&2
build "$a" 022 UTC
echo "Building ${commit:0:7} in $b (umask 077, the clock 400 days ahead, time zone UTC+13)..." >&2
build "$b" 077 XST-13 +400d

# The artefacts, by their path in a build folder.
one() {  # the single file a glob names in build A
  local f
  f=$(cd "$a" && ls $1)
  [ "$(printf '%s\n' "$f" | wc -l)" -eq 1 ] || { echo "not exactly one $1 in $a: $f" >&2; exit 1; }
  printf '%s\n' "$f"
}
deb=$(one 'build/diriduzede_*.deb')
zip=$(one 'build-windows/diriduzede-*-win64.zip')
artefacts=("$deb" "$zip" build-windows/diriduzede.exe)
mkdir "$work/a-deb" "$work/b-deb"
dpkg-deb -x "$a/$deb" "$work/a-deb"
dpkg-deb -x "$b/$deb" "$work/b-deb"

differ=()
same() {  # same LABEL FILE-A FILE-B
  if [ ! -f "$3" ]; then
    echo "differ  $1 (missing in the second build)"; differ+=("$2|$3")
  elif cmp -s "$2" "$3"; then
    echo "same    $1  $(sha256sum <"$2" | cut -c1-16)"
  else
    echo "differ  $1"; differ+=("$2|$3")
  fi
}
for f in "${artefacts[@]}"; do
  same "$f" "$a/$f" "$b/$f"
done
while IFS= read -r p; do
  same "$deb: /$p" "$work/a-deb/$p" "$work/b-deb/$p"
done < <(cd "$work/a-deb" && find usr/bin -type f | sort)
echo "Two builds in $((SECONDS - start)) s."

[ ${#differ[@]} -eq 0 ] && exit 0
for pair in "${differ[@]}"; do
  x=${pair%%|*} y=${pair#*|}
  echo
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$x" "$y" || true
  else
    cmp "$x" "$y" || true
  fi
done
command -v diffoscope >/dev/null || echo "(scripts/deps.sh diffoscope-minimal shows what differs inside.)"
echo "The two builds differ." >&2
exit 1

#!/usr/bin/env bash
# Builds the .deb, checks it with lintian, installs it, runs both programs
# from PATH and looks for their manual pages and bash completion, then
# removes it again and checks that nothing of it is left. Needs root for dpkg.
# Usage: scripts/check-deb.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh dpkg-dev file lintian man-db mandoc bash-completion
rm -f build/diriduzede_*.deb
cmake --workflow --preset deb
deb=$(ls build/diriduzede_*.deb)
lintian --fail-on error,warning "$deb"
# The completion needs bash-completion to be loaded.
[ "$(dpkg-deb -f "$deb" Suggests)" = bash-completion ]
# A slim image may keep manual pages out of every package; ours are wanted.
dpkg --path-include='/usr/share/man/man1/diriduzede*' --path-include='/usr/share/man/man5/diriduzede*' -i "$deb"
version=$(cd / && diriduzede --version | sed -n '1s/^diriduzede //p')
[ -n "$version" ]
[ "$(command -v diriduzede)" = /usr/bin/diriduzede ]
[ "$(diriduzede-sim --version | head -n 1)" = "diriduzede-sim (diriduzede) $version" ]
man -w diriduzede
man -w diriduzede-sim
# bash-completion finds the completion of each program by its name.
for p in diriduzede diriduzede-sim; do
  [[ "$(bash --norc -c ". /usr/share/bash-completion/bash_completion && _completion_loader $p; complete -p $p")" \
     == "complete -F _"* ]]
done
man -w diriduzede-station
man -w diriduzede-rules
(cd / && echo exit | diriduzede >/dev/null)
dpkg -r diriduzede
if [ -e /usr/bin/diriduzede ] || man -w diriduzede 2>/dev/null; then
  echo "diriduzede is still installed after dpkg -r" >&2; exit 1
fi

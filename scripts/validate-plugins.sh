#!/usr/bin/env bash
# Our four plug-ins through fxhost validate at strictness 10, as a plug-in
# developer would run it in CI: small frames (160x90) and no size above
# 640x360, so the whole run stays within a few minutes on llvmpipe, and
# seed 1, so a failure is the same on every run. The 8K check and the cost
# at 1080p and 4K are left out by that size cap; run them by hand with
# fxhost validate PLUGIN --strictness 10.
#
# Usage: scripts/validate-plugins.sh [LINUX_BUILD]   (default build/linux)
# The JUnit reports stay in LINUX_BUILD/validate/ for a look after a failure.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repoRoot"

build="${1:-build/linux}"
host="$build/tools/fxhost/fxhost"
reports="$build/validate"
mkdir -p "$reports"

failed=0
for plugin in plugin/VyrVexlorimar.so examples/echo/VyrEcho.so examples/poster/VyrPoster.so examples/trail/VyrTrail.so; do
  name="$(basename "$plugin" .so)"
  printf '[validate] %s\n' "$name"
  if ! "$host" validate "$build/$plugin" --strictness 10 --seed 1 --max-size 640x360 \
      --junit "$reports/$name.xml"; then
    failed=1
  fi
done
exit "$failed"

#!/usr/bin/env bash
# Runs one 64-bit Windows program under Wine the way scripts/wine-checks.sh
# does: its own Xvfb, a fresh prefix, no standard input, everything stopped
# and removed afterwards. For trying the Windows build by hand, e.g.
#   scripts/wine-run.sh build/windows/tools/fxhost/fxhost.exe info build/windows/plugin/VyrVexlorimar.dll
# Paths relative to the current folder work as they are (Wine maps Z: to /).
# FX_WINE_TIMEOUT sets the time limit in seconds (default 600).
# Exits with the program's exit code.
set -euo pipefail
# shellcheck source=scripts/wine-session.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

if (($# < 1)); then
  echo "usage: $0 PROGRAM.exe [ARGUMENT...]" >&2
  exit 2
fi
if [[ ! -f "$1" ]]; then
  echo "wine-run: no such program: $1" >&2
  exit 2
fi

wineSessionStart
status=0
wineRun "${FX_WINE_TIMEOUT:-600}" "$@" || status=$?
wineSessionStop || status=1
exit "$status"

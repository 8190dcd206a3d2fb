#!/usr/bin/env bash
# Keeps the include arrows running one way:
#   effect, examples -> framework -> passes, debris -> targets -> ffgl -> platform
#   framework -> diagnostics -> targets, ffgl, platform
# and, inside the host tool (tools/fxhost/, README.md there):
#   verbs -> session, parameters, media, measure -> cli;  session -> measure
# Each folder below may include only what lies beneath it.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repoRoot"

# folder: the project folders its sources must not include
declare -A pluginFloors=(
  [platform]="ffgl targets passes debris diagnostics framework effect examples plugin"
  [ffgl]="targets passes debris diagnostics framework effect examples plugin"
  [targets]="passes debris diagnostics framework effect examples plugin"
  [passes]="debris diagnostics framework effect examples plugin"
  [debris]="passes diagnostics framework effect examples plugin"
  [diagnostics]="passes debris framework effect examples plugin"
  [framework]="effect examples plugin"
  [effect]="examples plugin"
  [examples]="effect plugin"
)

# room of tools/fxhost: the rooms its sources must not include
declare -A toolRooms=(
  [cli]="measure media parameters session validate verbs"
  [measure]="media parameters session validate verbs"
  [media]="measure parameters session validate verbs"
  [parameters]="measure media session validate verbs"
  [session]="media parameters validate verbs"
  [validate]="verbs"
  [verbs]=""
)

failed=0

# checkFloors ROOT PREFIX TABLE: no source under ROOT/FOLDER includes
# "PREFIX/BELOW/..." for a BELOW that TABLE forbids to FOLDER.
checkFloors() {
  local root="$1" prefix="$2"
  local -n table="$3"
  local folder below hits
  for folder in "${!table[@]}"; do
    [[ -d "$root$folder" ]] || continue
    for below in ${table[$folder]}; do
      if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$prefix$below/" "$root$folder" \
                --include='*.h' --include='*.cpp'); then
        printf '%s must not include %s:\n%s\n' "$root$folder" "$prefix$below/" "$hits" >&2
        failed=1
      fi
    done
  done
}

checkFloors "" "" pluginFloors
checkFloors tools/fxhost/ tools/fxhost/ toolRooms

# Every room of the tool has a place in the table, so a new one is not
# left unchecked.
for room in tools/fxhost/*/; do
  room="$(basename "$room")"
  if [[ -z "${toolRooms[$room]+set}" ]]; then
    printf 'tools/fxhost/%s/ has no row in the rooms table of %s\n' "$room" "$0" >&2
    failed=1
  fi
done

((failed == 0)) && echo "layers: every include points downwards"
exit "$failed"

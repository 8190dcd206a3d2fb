#!/usr/bin/env bash
# Keeps the include arrows running one way:
#   effect, examples -> framework -> passes, debris -> targets -> ffgl -> platform
#   framework -> diagnostics -> targets, ffgl, platform
# Each folder below may include only what lies beneath it.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repoRoot"

# folder: the project folders its sources must not include
declare -A forbidden=(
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

failed=0
for folder in "${!forbidden[@]}"; do
  [[ -d "$folder" ]] || continue
  for below in ${forbidden[$folder]}; do
    if hits=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$below/" "$folder" \
              --include='*.h' --include='*.cpp'); then
      printf '%s must not include %s/:\n%s\n' "$folder" "$below" "$hits" >&2
      failed=1
    fi
  done
done
((failed == 0)) && echo "layers: every include points downwards"
exit "$failed"

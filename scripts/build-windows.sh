#!/usr/bin/env bash
# Cross-builds the Windows plug-in DLL with mingw-w64 (build/windows) and
# checks its exports and imports. GLEW's source must be in third_party/glew
# (scripts/fetch-glew-source.sh), or named by FX_GLEW_SOURCE_DIR.
# Usage: scripts/build-windows.sh [-DNAME=VALUE...]
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cd "$repoRoot"
glewArgs=()
if [[ -n "${FX_GLEW_SOURCE_DIR:-}" ]]; then
  glewArgs=("-DFX_GLEW_SOURCE_DIR=$FX_GLEW_SOURCE_DIR")
fi
cmake --preset windows "${glewArgs[@]}" "$@"
cmake --build --preset windows --parallel "$buildJobs"
for dll in build/windows/plugin/VyrVexlorimar.dll build/windows/examples/*/Vyr*.dll; do
  bash scripts/check-dll.sh "$dll"
done

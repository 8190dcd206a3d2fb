#!/usr/bin/env bash
# Configures and builds a native Linux tree from a CMake preset.
# Usage: scripts/build-linux.sh [PRESET]   (default: linux; also linux-asan)
# Extra cache settings can follow the preset, e.g. -DFX_BUILD_TESTS=OFF.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

preset="${1:-linux}"
shift || true
cd "$repoRoot"
cmake --preset "$preset" "$@"
cmake --build --preset "$preset" --parallel "$buildJobs"

#!/usr/bin/env bash
# Builds everything: the Linux tree (build/linux) and the Windows DLL
# (build/windows/plugin/VyrVexlorimar.dll). Run scripts/setup-debian.sh once first.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap reportOutcome EXIT

step "build Linux (build/linux)" bash "$repoRoot/scripts/build-linux.sh" linux
step "build and check the Windows DLL (build/windows)" bash "$repoRoot/scripts/build-windows.sh"

#!/usr/bin/env bash
# Prepares the machine, builds the Linux tree and shows what the built plug-in
# tells a host about itself.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap reportOutcome EXIT
cd "$repoRoot"

fxhost="${FXHOST:-build/linux/tools/fxhost/fxhost}"
plugin="${FX_PLUGIN:-build/linux/plugin/VyrVexlorimar.so}"

step "setup: packages and GLEW source" bash scripts/setup-debian.sh
step "build Linux (build/linux)" bash scripts/build-linux.sh linux
step "plug-in info" "$fxhost" info "$plugin"

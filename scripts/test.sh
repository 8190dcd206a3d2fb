#!/usr/bin/env bash
# The whole check, as CI runs it: prepares the machine, builds and tests the
# Linux tree, makes a new effect with scripts/new-effect.sh in a scratch copy
# and builds and drives it (and cross-builds it alone for Windows),
# cross-builds and checks the Windows DLL, sees
# scripts/package.sh refuse a tree with work not committed, packs and checks
# the release archives, runs their install texts' commands as written and
# packs them again in a clean clone at another path to see the same bytes,
# then builds a second Linux tree with
# AddressSanitizer/LeakSanitizer and runs its tests. Our plug-ins also go
# through fxhost validate (scripts/validate-plugins.sh).
# The Windows DLL is also run in the Windows host tool under Wine and held
# against the Linux library (scripts/wine-checks.sh).
# Exits non-zero at the first failure and names the step.
#
# FX_ASAN_CTEST_ARGS narrows the sanitizer run, e.g. FX_ASAN_CTEST_ARGS="-L leak"
# (default: every test). FX_JOBS sets build parallelism (default 2).
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap reportOutcome EXIT
cd "$repoRoot"

read -r -a asanCtestArgs <<<"${FX_ASAN_CTEST_ARGS:-}"

step "setup: packages and GLEW source" bash scripts/setup-debian.sh
step "include layers" bash scripts/check-layers.sh
step "build Linux (build/linux)" bash scripts/build-linux.sh linux
step "check Linux plug-in exports" bash scripts/check-so.sh build/linux/plugin/VyrVexlorimar.so
for so in build/linux/examples/*/Vyr*.so; do
  step "check example plug-in exports ($(basename "$so"))" bash scripts/check-so.sh "$so"
done
step "test Linux" ctest --preset linux
step "our plug-ins through fxhost validate at strictness 10" bash scripts/validate-plugins.sh
step "a new effect from scripts/new-effect.sh, built and driven, cross-built for Windows (build/new-effect-test)" \
  bash tests/scripts/test-new-effect.sh
step "build and check the Windows DLL (build/windows)" bash scripts/build-windows.sh
step "Windows DLL in a Windows host: fxhost.exe under Wine" bash scripts/wine-checks.sh
step "third-party notices from link maps (scripts/third-party-notices.sh)" \
  bash tests/scripts/test-third-party-notices.sh
step "a tree with work not committed is not packed (build/package-dirty-test)" \
  bash tests/scripts/test-package-dirty.sh
step "release archives, built and checked (dist/)" bash scripts/package.sh
step "the install texts' commands, as written, in the unpacked archives (Windows: cmd under Wine)" \
  bash scripts/check-install-commands.sh dist
step "reproducible: the commit packed again in a clean clone at another path, same archives (build/reproducible)" \
  bash scripts/check-reproducible.sh dist
step "build with sanitizers (build/asan)" bash scripts/build-linux.sh linux-asan
# The linux-asan test preset runs with intercept_tls_get_addr=0: with it on,
# LeakSanitizer's stop-the-world tracer walks the dynamic TLS blocks it saw
# handed out through __tls_get_addr (the GL driver's, among others) and
# crashed there (signal 11) at the exit of one GL test program or another,
# depending on timing, on every try. Off, it no longer reads them; a pointer
# held only there would be reported as a leak, never hidden.
step "test with sanitizers" ctest --preset linux-asan "${asanCtestArgs[@]}"

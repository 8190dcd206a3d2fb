#!/usr/bin/env bash
# scripts/new-effect.sh as an author runs it, in a scratch copy of the tree
# (build/new-effect-test/tree), never in this one:
#  - names that are not identifiers, too long, reserved, macros of the
#    system headers (Linux or Windows) or taken are refused
#    with a message, and the tree stays as it was;
#  - "Glow" makes examples/glow/ with an ID no other plug-in uses; the copy
#    configures and builds the new plug-in and the example tests, which pick
#    it up by themselves and drive it through plugMain (identity, frames,
#    fifty instances coming and going, the GL state it hands back);
#  - fxhost loads it (its ID and name), renders it, Tint changes the picture
#    and at 0 the input comes back unchanged;
#  - a second "Glow" is refused and leaves the tree unchanged;
#  - VyrGlow alone cross-builds for Windows into a DLL fit for a host;
#  - a syntax error and an unknown name in glow.glsl, a parameter name that
#    is no GLSL identifier and one the framework has already each stop the
#    build of VyrGlow, naming glow.glsl and the line, or the parameter.
# Only the new plug-in, the example tests and what they need are built
# (GLEW's source for Windows from third_party/glew, or FX_GLEW_SOURCE_DIR).
#
# Usage: tests/scripts/test-new-effect.sh [LINUX_BUILD]
#        (default build/linux, whose fxhost drives the new plug-in)
# Outputs stay in build/new-effect-test for a look after a failure.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
cd "$repoRoot"

fxhost="$(realpath "${1:-build/linux}")/tools/fxhost/fxhost"
work="$repoRoot/build/new-effect-test"
tree="$work/tree"

say() { printf '[new-effect-test] %s\n' "$*"; }
failures=0
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

if [[ ! -x "$fxhost" ]]; then
  say "no host tool at $fxhost (scripts/build-linux.sh builds it)" >&2
  exit 2
fi

# The tree as a fresh clone has it: no builds, fetched sources or outputs.
rm -rf "$work"
mkdir -p "$tree"
find "$repoRoot" -mindepth 1 -maxdepth 1 ! -name 'build*' ! -name third_party ! -name dist ! -name out \
  ! -name .git -exec cp -a {} "$tree/" \;

# Every file of the copy with its checksum, to see that nothing changed.
treeState() { (cd "$tree" && find . -path ./build -prune -o -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum); }

# expectRefusal NAME STATUS TEXT: new-effect.sh NAME exits with STATUS, says
# TEXT and writes nothing.
expectRefusal() {
  local status=0 before
  before="$(treeState)"
  bash "$tree/scripts/new-effect.sh" "$1" >"$work/refusal.txt" 2>&1 || status=$?
  sed 's/^/  /' "$work/refusal.txt"
  if ((status != $2)) || ! grep -qF -- "$3" "$work/refusal.txt"; then
    fail "new-effect.sh '$1': expected exit code $2 and '$3', got exit code $status"
  fi
  [[ "$(treeState)" == "$before" ]] || fail "new-effect.sh '$1' changed the tree"
}

start=$SECONDS
say "refused names"
expectRefusal "" 1 "not a valid effect name"
expectRefusal 9Lives 1 "not a valid effect name"
expectRefusal my-glow 1 "not a valid effect name"
expectRefusal Glow_2 1 "not a valid effect name"
expectRefusal ThirteenChars 1 "too long"
expectRefusal Int 1 "reserved word"
expectRefusal Environ 1 "'environ' is a macro of the system headers" # glsl::environ broke the Windows build
expectRefusal Near 1 "'near' is a macro of the system headers"
if command -v x86_64-w64-mingw32-g++ >/dev/null; then
  # On no list: only the Windows headers' preprocessor knows it.
  expectRefusal Edt1 1 "'edt1' is a macro of the system headers on Windows (it becomes '0x0480')"
fi
expectRefusal echo 1 "taken: examples/echo already exists"
expectRefusal Vexlorimar 1 "taken"  # the main effect: vexlorimar.glsl, VyrVexlorimar
expectRefusal Bench 1 "BenchShaders.h" # the host tool's GLSL header

say "new-effect.sh Glow"
if ! bash "$tree/scripts/new-effect.sh" Glow; then
  fail "new-effect.sh Glow failed"
  exit 1
fi
afterFirst="$(treeState)"
for file in CMakeLists.txt TESK_Glow.h TESK_Glow.cpp glow.glsl Registration.cpp; do
  [[ -s "$tree/examples/glow/$file" ]] || fail "examples/glow/$file was not made"
done
[[ -z "$(find "$tree" -maxdepth 1 -name '.new-effect.*')" ]] || fail "a staging folder was left behind"
id="$(sed -n 's/.*fx_add_plugin(VyrGlow ID \([A-Za-z0-9]\{4\}\) .*/\1/p' "$tree/examples/glow/CMakeLists.txt")"
say "its ID: ${id:-none}"
owners="$(grep -rlw --include=CMakeLists.txt -- "ID $id" "$tree" || true)"
[[ -n "$id" && "$owners" == "$tree/examples/glow/CMakeLists.txt" ]] || fail "the ID '$id' is not the new plug-in's alone: $owners"

say "a second Glow"
expectRefusal Glow 1 "taken: examples/glow already exists"
[[ "$(treeState)" == "$afterFirst" ]] || fail "the second run changed the tree"

say "configure the copy and build VyrGlow and the example tests"
buildStart=$SECONDS
(
  cd "$tree"
  cmake --preset linux >"$work/configure.log"
  cmake --build --preset linux --parallel "$buildJobs" --target VyrGlow fx_example_tests >"$work/build.log"
) || {
  tail -n 40 "$work/configure.log" "$work/build.log" 2>/dev/null
  fail "the copy with examples/glow does not build (logs in $work)"
  exit 1
}
say "built in $((SECONDS - buildStart)) s"
plugin="$tree/build/linux/examples/glow/VyrGlow.so"
grep -qP "^example\t$plugin\t$id\tVyr Glow$" "$tree/build/linux/plugins.tsv" ||
  fail "plugins.tsv does not list VyrGlow as an example"

say "the example tests, filtered to VyrGlow"
if ! "$tree/build/linux/tests/fx_example_tests" --gtest_filter='*VyrGlow*' >"$work/example-tests.txt" 2>&1; then
  fail "the example tests fail for VyrGlow"
fi
grep -E '^\[ +(OK|FAILED|PASSED) +\]' "$work/example-tests.txt" | sed 's/^/  /'
grep -qE '^\[  PASSED  \] [1-9][0-9]* tests?' "$work/example-tests.txt" ||
  fail "the example tests ran nothing for VyrGlow"

say "fxhost info and render"
if info="$("$fxhost" info "$plugin" </dev/null 2>&1)"; then
  grep -qxE "ID +$id" <<<"$info" || fail "fxhost info shows another ID than $id"
  grep -qxE "Name +Vyr Glow" <<<"$info" || fail "fxhost info shows another name than 'Vyr Glow'"
  grep -qE '^ *[0-9]+ +Tint ' <<<"$info" || fail "fxhost info lists no Tint parameter"
else
  fail "fxhost info cannot load VyrGlow: $info"
fi
# Inertia off: the picture must stay where the input has it.
render() {
  "$fxhost" render "$plugin" --frames 2 --size 64x36 --seed 3 --format png --quiet --set Inertia=0 "$@" </dev/null
}
if render --set Tint=0 --out "$work/tint0" && render --set Tint=1 --out "$work/tint1" &&
  render --set Tint=0 --input "$work/tint0" --out "$work/tint0-again"; then
  # Tint 0 gives the input back, so passing its frames through again changes nothing.
  "$fxhost" compare "$work/tint0" "$work/tint0-again" --tolerance 2 </dev/null || fail "at Tint 0 the input is changed"
  if "$fxhost" compare "$work/tint0" "$work/tint1" --tolerance 2 </dev/null >/dev/null; then
    fail "Tint 1 looks the same as Tint 0"
  fi
else
  fail "fxhost render fails with VyrGlow"
fi

# The new folder's names must also hold in the Windows headers (where
# 'environ' was a macro): the copy cross-builds VyrGlow, and only it.
say "cross-build VyrGlow for Windows"
windowsStart=$SECONDS
(
  cd "$tree"
  cmake --preset windows -DFX_GLEW_SOURCE_DIR="${FX_GLEW_SOURCE_DIR:-$repoRoot/third_party/glew}" \
    >"$work/windows-configure.log"
  cmake --build --preset windows --parallel "$buildJobs" --target VyrGlow >"$work/windows-build.log"
) || {
  tail -n 40 "$work/windows-configure.log" "$work/windows-build.log" 2>/dev/null
  fail "the copy with examples/glow does not cross-build for Windows (logs in $work)"
}
if [[ -f "$tree/build/windows/examples/glow/VyrGlow.dll" ]]; then
  say "cross-built in $((SECONDS - windowsStart)) s"
  bash "$repoRoot/scripts/check-dll.sh" "$tree/build/windows/examples/glow/VyrGlow.dll" | sed 's/^/  /' ||
    fail "VyrGlow.dll is no plug-in a Windows host can load"
fi

# expectBuildFailure FILE SED TEXT: with SED applied to FILE of examples/glow,
# building VyrGlow fails, and the message says TEXT; FILE is put back.
expectBuildFailure() {
  local file="$tree/examples/glow/$1" status=0
  cp "$file" "$work/kept"
  sed -i "$2" "$file"
  if cmp -s "$file" "$work/kept"; then
    fail "'$2' changed nothing in $1"
  else
    (cd "$tree" && cmake --build --preset linux --parallel "$buildJobs" --target VyrGlow) >"$work/mistake.log" 2>&1 ||
      status=$?
    grep -E 'error|does not compile|cannot be' "$work/mistake.log" | sed 's/^/  /'
    if ((status == 0)); then
      fail "the build takes '$2' in $1"
    elif ! grep -qF -- "$3" "$work/mistake.log"; then
      fail "the failed build for '$2' in $1 does not say '$3'"
    fi
  fi
  mv "$work/kept" "$file"
}

say "an author's mistakes stop the build at their file and line, or their parameter"
expectBuildFailure glow.glsl '10s/srcPM( uv );/srcPM( uv )/' "examples/glow/glow.glsl:11: error: "
expectBuildFailure glow.glsl '12s/luma(/lumen(/' "examples/glow/glow.glsl:12: error: 'lumen' : no matching"
expectBuildFailure TESK_Glow.cpp 's/"Tint", 0.6f/"Tint Amount", 0.6f/' \
  "parameter 'Tint Amount' (#0): not a GLSL identifier"
expectBuildFailure TESK_Glow.cpp 's/"Tint", 0.6f/"Inertia", 0.6f/' \
  "parameter 'Inertia' (#10): another parameter has this name"
[[ "$(treeState)" == "$afterFirst" ]] || fail "the mistakes were not all put back"

say "$((SECONDS - start)) s in all"
if ((failures)); then
  say "$failures problem(s)"
  exit 1
fi
say "all checks passed"

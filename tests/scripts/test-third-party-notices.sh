#!/usr/bin/env bash
# scripts/third-party-notices.sh on small link maps written here:
#  - a map with winpthreads and the MinGW start-up object gives notices
#    with the MinGW-w64 runtime's licence, held by that binary, and nothing else;
#  - a library member of no known origin (a static libpng) stops it, naming
#    the member and the binary, and writes no notices;
#  - a binary without a map stops it.
# Usage: tests/scripts/test-third-party-notices.sh
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
cd "$repoRoot"

work="$(mktemp -d "${TMPDIR:-/tmp}/fx-notices-test.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT
say() { printf '[third-party-notices-test] %s\n' "$*"; }
failures=0
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

writeMap() {
  {
    echo "Archive member included to satisfy reference by file (symbol)"
    echo
    echo "/usr/x86_64-w64-mingw32/lib/libpthread.a(libwinpthread_la-thread.o)"
    echo "                              CMakeFiles/x.dir/x.cpp.obj (pthread_create)"
    printf '%s\n' "$@"
    echo
    echo "LOAD /usr/lib/gcc/x86_64-w64-mingw32/12-posix/../../../../x86_64-w64-mingw32/lib/dllcrt2.o"
  } >"$work/Fixture.map"
}

writeMap
if bash scripts/third-party-notices.sh "$work/notices.txt" "Fixture.dll=$work/Fixture.dll" 2>"$work/err"; then
  headings="$(grep -A1 '^=====' "$work/notices.txt" | grep -v '^=====\|^--' || true)"
  [[ "$headings" == "The MinGW-w64 runtime"* ]] || fail "the notices name other than the MinGW-w64 runtime: $headings"
  grep -qx "In: Fixture.dll" "$work/notices.txt" || fail "the notices do not say Fixture.dll holds it"
  grep -q "winpthreads" "$work/notices.txt" || fail "the MinGW-w64 licence text is not there"
else
  fail "a map of known origins was refused: $(cat "$work/err")"
fi

rm -f "$work/notices.txt"
writeMap "/usr/lib/x86_64-linux-gnu/libpng16.a(png.o)" "                              x.o (png_create_read_struct)"
status=0
bash scripts/third-party-notices.sh "$work/notices.txt" "Fixture.dll=$work/Fixture.dll" 2>"$work/err" || status=$?
((status == 1)) || fail "a member of unknown origin gave exit $status, not 1"
grep -qF "/usr/lib/x86_64-linux-gnu/libpng16.a(png.o) (in Fixture.dll)" "$work/err" ||
  fail "the refusal does not name the member and the binary: $(cat "$work/err")"
[[ ! -e "$work/notices.txt" ]] || fail "notices were written though a member's origin is unknown"

status=0
bash scripts/third-party-notices.sh "$work/notices.txt" "Other.dll=$work/Other.dll" 2>"$work/err" || status=$?
((status == 1)) && grep -q "no link map" "$work/err" || fail "a binary without a map gave exit $status: $(cat "$work/err")"

if ((failures)); then
  say "$failures problem(s)"
  exit 1
fi
say "OK"

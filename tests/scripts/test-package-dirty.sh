#!/usr/bin/env bash
# scripts/package.sh in a tree with work not committed, in scratch clones of
# this tree's HEAD (build/package-dirty-test), never in this one. Each kind
# of change is refused at once, with exit 1, a message naming the changed
# file and no dist/ (nothing is built):
#  - a new effect from scripts/new-effect.sh, not committed (new files);
#  - a tracked file changed, one changed and staged, one deleted.
# Usage: tests/scripts/test-package-dirty.sh
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/common.sh"
cd "$repoRoot"

work="$repoRoot/build/package-dirty-test"
say() { printf '[package-dirty-test] %s\n' "$*"; }
failures=0
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

# expectRefused CASE NAMED CHANGE...: in a fresh clone, runs CHANGE, then
# package.sh, which must refuse and name NAMED.
expectRefused() {
  local name="$1" named="$2" clone="$work/$1" status=0 output
  shift 2
  rm -rf "$clone"
  git clone -q --no-local "$repoRoot" "$clone"
  # The clone holds the commit; the scripts under test are this tree's.
  cp scripts/package.sh scripts/common.sh "$clone/scripts/"
  if [[ -n "$(git -C "$clone" status --porcelain)" ]]; then
    git -C "$clone" -c user.name=test -c user.email=test@invalid commit -qam "package scripts under test"
  fi
  (cd "$clone" && "$@") >/dev/null
  # A package.sh that failed to refuse would build for many minutes.
  output="$(cd "$clone" && timeout 120 bash scripts/package.sh 2>&1)" || status=$?
  if ((status != 1)); then
    fail "$name: package.sh exited $status, not 1"
  elif ! grep -q "not committed" <<<"$output" || ! grep -qF "$named" <<<"$output"; then
    fail "$name: the refusal does not name $named:"
    sed 's/^/    /' <<<"$output"
  elif grep -q "^==> " <<<"$output"; then
    fail "$name: steps ran before the refusal"
  fi
  if [[ -e "$clone/dist" || -e "$clone/build" ]]; then
    fail "$name: something was built or packed: $(ls -d "$clone"/dist "$clone"/build 2>/dev/null | tr '\n' ' ')"
  fi
  ((status == 1)) && say "$name: refused, naming $named"
}

rm -rf "$work"
mkdir -p "$work"
expectRefused new-effect examples/kaleido/ bash scripts/new-effect.sh Kaleido
expectRefused changed README.md sh -c 'echo more >>README.md'
expectRefused staged LICENSE sh -c 'echo more >>LICENSE && git add LICENSE'
expectRefused deleted packaging/INSTALL-linux.txt git rm -q packaging/INSTALL-linux.txt

if ((failures)); then
  say "$failures problem(s); the clones are in $work"
  exit 1
fi
rm -rf "$work"
say "OK: a tree with work not committed is never packed"

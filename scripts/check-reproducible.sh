#!/usr/bin/env bash
# Checks that the release is reproducible: the commit checked out, cloned
# clean into folders at other paths (of other lengths) and packed there with
# scripts/package.sh, gives archives of the same SHA-256 every time.
#   scripts/check-reproducible.sh DIST  one clone, held against DIST, the
#                                       dist/ package.sh made of the same
#                                       commit in this tree (what CI does,
#                                       so the release is built twice, not three times)
#   scripts/check-reproducible.sh       two clones, held against each other
# The clones borrow this tree's GLEW source (third_party/glew) rather than
# fetch it again. They stay in build/reproducible for a look after a
# failure and are removed after a success.
# Exits 1 when the archives differ (naming the files inside that differ),
# 2 on bad usage.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$repoRoot"

say() { printf '[check-reproducible] %s\n' "$*"; }
if (($# > 1)); then
  echo "usage: $0 [DIST]" >&2
  exit 2
fi
commit="$(git rev-parse --verify HEAD)"
work="$repoRoot/build/reproducible"
rm -rf "$work"
mkdir -p "$work"

# packClone FOLDER: a clean clone of the commit at FOLDER, packed there.
packClone() {
  local clone="$1"
  say "packing $commit in $clone"
  git clone -q --no-local "$repoRoot" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  if [[ -d third_party/glew ]]; then
    mkdir -p "$clone/third_party"
    cp -a third_party/glew "$clone/third_party/glew"
  fi
  # third_party/ is ignored, so the clone is still clean for package.sh.
  (cd "$clone" && bash scripts/package.sh >"$work/$(basename "$clone").log" 2>&1) || {
    say "package.sh failed in $clone; its log:"
    tail -n 40 "$work/$(basename "$clone").log"
    return 1
  }
}

if (($# == 1)); then
  first="$(realpath -- "$1")"
else
  packClone "$work/first"
  first="$work/first/dist"
fi
packClone "$work/the-second-clone-at-a-longer-path"
second="$work/the-second-clone-at-a-longer-path/dist"

say "first:"
sed 's/^/  /' "$first/SHA256SUMS.txt"
say "second:"
sed 's/^/  /' "$second/SHA256SUMS.txt"
if cmp -s "$first/SHA256SUMS.txt" "$second/SHA256SUMS.txt"; then
  rm -rf "$work"
  say "OK: the archives are byte-identical"
  exit 0
fi

# Which files inside differ, to say where to look.
say "FAIL: the archives differ; the files inside that differ:"
for side in first second; do
  folder="$work/unpacked-$side"
  mkdir -p "$folder"
  source="$first"
  [[ "$side" == second ]] && source="$second"
  for archive in "$source"/*.tar.gz; do tar -xzf "$archive" -C "$folder"; done
  for archive in "$source"/*.zip; do unzip -q "$archive" -d "$folder"; done
done
(cd "$work/unpacked-first" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) >"$work/first.sums"
(cd "$work/unpacked-second" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) >"$work/second.sums"
diff "$work/first.sums" "$work/second.sums" | sed -n 's/^> [0-9a-f]*  /  /p' || true
exit 1

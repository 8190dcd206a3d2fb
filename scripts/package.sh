#!/usr/bin/env bash
# Builds the release into dist/:
#   VyrVexlorimar-VERSION-windows-x64.zip     the 64-bit Windows DLLs
#   VyrVexlorimar-VERSION-linux-x86_64.tar.gz the Linux shared libraries
#   SHA256SUMS.txt                            the archives' checksums
# Only what is committed ships: a tree with changes not committed (files
# changed, staged, deleted or new and not ignored) is refused with the list
# of them, before anything is built. The version (the project() line of
# CMakeLists.txt) and the archives' dates are those of the commit.
# Each archive holds one folder of its own name: the effect's plug-in at the
# top, the example plug-ins in examples/, the host tool in tools/, an install
# guide (packaging/INSTALL-*.txt), the licence, THIRD_PARTY_NOTICES.txt
# (scripts/third-party-notices.sh: the licences of the libraries the linker
# put into what the archive ships) and the checksums of its files.
#
# Prepares the machine and builds what it packs first (Linux: the plug-ins
# and fxhost; Windows: the whole preset), so it runs as it is in a fresh
# clone. The archives are checked (scripts/check-package.sh) before they
# replace dist/; a failed run leaves dist/ as it was.
# Usage: scripts/package.sh
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap reportOutcome EXIT
cd "$repoRoot"

if ! commit="$(git rev-parse --verify -q HEAD)"; then
  echo "package: $repoRoot is not a git checkout with a commit; the release is built from a commit" >&2
  exit 1
fi
# refuseUncommitted NOTE: if anything is not committed, exits naming each
# file, with NOTE on what was done so far.
refuseUncommitted() {
  local uncommitted
  uncommitted="$(git status --porcelain --untracked-files=all)"
  [[ -z "$uncommitted" ]] && return 0
  {
    echo "package: refusing to pack a tree with changes that are not committed $1 (commit them, or put them aside with git stash -u):"
    sed 's/^/  /' <<<"$uncommitted"
  } >&2
  exit 1
}
refuseUncommitted "(nothing was built)"

product=VyrVexlorimar
version="$(git show "$commit:CMakeLists.txt" | sed -n 's/^project(VyrFX VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p')"
if [[ -z "$version" ]]; then
  echo "package: no three-part version (like 1.0.0) in the project() line of CMakeLists.txt" >&2
  exit 1
fi
staging=build/package
# Archive entries carry the time of the last commit, so packing the same
# files again gives the same archive bytes.
epoch="$(git log -1 --format=%ct "$commit")"

buildLinux() {
  cmake --preset linux
  cmake --build --preset linux --parallel "$buildJobs" --target fx_plugins fxhost
}

# The Linux preset keeps debugging information for developers; the copies
# that ship lose it, and their symbol table, not their exports. The Windows
# preset's Release binaries ship as they are (the toolchain strips them), so
# the DLLs the Wine checks ran are the ones in the archive.
copyWithoutSymbols() { strip --strip-unneeded -o "$2" "$1"; }

# stagePlatform BUILD FOLDER GUIDE HOST_TOOL COPY: the folder of one archive,
# with the plug-ins the build's plugins.tsv names, each copied by COPY SOURCE
# DESTINATION, and the notices of what the linker put into them.
stagePlatform() {
  local build="$1" folder="$2" guide="$3" hostTool="$4" copy="$5"
  local out="$staging/$folder" kind file destination shipped=()
  mkdir -p "$out/examples" "$out/tools"
  while IFS=$'\t' read -r kind file _; do
    case "$kind" in
      effect) destination="$out" ;;
      example) destination="$out/examples" ;;
      *)
        echo "package: unknown kind '$kind' in $build/plugins.tsv" >&2
        return 1
        ;;
    esac
    "$copy" "$file" "$destination/$(basename "$file")"
    local below="${destination#"$out"}"
    below="${below#/}"
    shipped+=("${below:+$below/}$(basename "$file")=$file")
  done <"$build/plugins.tsv"
  "$copy" "$hostTool" "$out/tools/$(basename "$hostTool")"
  shipped+=("tools/$(basename "$hostTool")=$hostTool")
  sed "s/@VERSION@/$version/g" "packaging/$guide" >"$out/INSTALL.txt"
  cp LICENSE "$out/LICENSE.txt"
  bash scripts/third-party-notices.sh "$out/THIRD_PARTY_NOTICES.txt" "${shipped[@]}"
  local sums
  sums="$(cd "$out" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum)"
  printf '%s\n' "$sums" >"$out/SHA256SUMS.txt"
  find "$out" -exec touch -h -d "@$epoch" {} +
  ls -lR "$out"
}

archiveAll() {
  # The builds took minutes; what they built must still be the commit.
  [[ "$(git rev-parse HEAD)" == "$commit" ]] || {
    echo "package: HEAD moved from $commit while building; nothing packed" >&2
    return 1
  }
  refuseUncommitted "(they appeared while building; nothing packed)"
  local windowsFolder="$product-$version-windows-x64" linuxFolder="$product-$version-linux-x86_64"
  rm -rf "$staging"
  mkdir -p "$staging/dist"
  stagePlatform build/windows "$windowsFolder" INSTALL-windows.txt build/windows/tools/fxhost/fxhost.exe cp
  stagePlatform build/linux "$linuxFolder" INSTALL-linux.txt build/linux/tools/fxhost/fxhost copyWithoutSymbols
  (
    cd "$staging"
    find "$windowsFolder" | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "dist/$windowsFolder.zip"
    tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$epoch" -cf - "$linuxFolder" |
      gzip -9 -n >"dist/$linuxFolder.tar.gz"
    cd dist
    sha256sum "$windowsFolder.zip" "$linuxFolder.tar.gz" >SHA256SUMS.txt
    ls -l
  )
}

publish() {
  rm -rf dist
  mv "$staging/dist" dist
  ls -l dist
}

step "setup: packages and GLEW source" bash scripts/setup-debian.sh
step "build the Linux plug-ins and fxhost (build/linux)" buildLinux
step "build and check the Windows DLLs (build/windows)" bash scripts/build-windows.sh
step "assemble the archives ($staging/dist)" archiveAll
step "check the archives" bash scripts/check-package.sh "$staging/dist"
step "publish (dist/)" publish

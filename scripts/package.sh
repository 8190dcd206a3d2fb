#!/usr/bin/env bash
# Builds the release into dist/:
#   VyrVexlorimar-VERSION-windows-x64.zip     the 64-bit Windows DLLs
#   VyrVexlorimar-VERSION-linux-x86_64.tar.gz the Linux shared libraries
#   SHA256SUMS.txt                            the archives' checksums
# Each archive holds one folder of its own name: the effect's plug-in at the
# top, the example plug-ins in examples/, the host tool in tools/, an install
# guide (packaging/INSTALL-*.txt), the licence and the checksums of its
# files. VERSION is the project's version in CMakeLists.txt.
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

product=VyrVexlorimar
version="$(sed -n 's/^project(VyrFX VERSION \([0-9]*\.[0-9]*\.[0-9]*\).*/\1/p' CMakeLists.txt)"
if [[ -z "$version" ]]; then
  echo "package: no three-part version (like 1.0.0) in the project() line of CMakeLists.txt" >&2
  exit 1
fi
staging=build/package
# Archive entries carry the time of the last commit, so packing the same
# files again gives the same archive bytes.
epoch="$(git log -1 --format=%ct 2>/dev/null || date +%s)"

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
# DESTINATION.
stagePlatform() {
  local build="$1" folder="$2" guide="$3" hostTool="$4" copy="$5"
  local out="$staging/$folder" kind file destination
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
  done <"$build/plugins.tsv"
  "$copy" "$hostTool" "$out/tools/$(basename "$hostTool")"
  sed "s/@VERSION@/$version/g" "packaging/$guide" >"$out/INSTALL.txt"
  cp LICENSE "$out/LICENSE.txt"
  local sums
  sums="$(cd "$out" && find . -type f -printf '%P\n' | LC_ALL=C sort | xargs -d '\n' sha256sum)"
  printf '%s\n' "$sums" >"$out/SHA256SUMS.txt"
  find "$out" -exec touch -h -d "@$epoch" {} +
  ls -lR "$out"
}

archiveAll() {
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

#!/usr/bin/env bash
# Checks the release archives of scripts/package.sh the way a user meets
# them: unpacked from the archive, not taken from a build tree.
#  - SHA256SUMS.txt of the folder names exactly its two archives, and they match;
#  - both archives carry the same version and hold one folder of their own
#    name, with INSTALL.txt (of that version), LICENSE.txt (the project's)
#    and SHA256SUMS.txt, which lists every other file, all matching;
#  - the same plug-ins in both: the effect at the top, examples in examples/;
#  - every Linux library exports just the entry points (check-so.sh) and
#    loads in fxhost, which reads its ID and name;
#  - every Windows DLL exports and imports what a host needs (check-dll.sh)
#    and has a version resource (check-dll-version.sh): the archive's
#    version, the name the plug-in gives a host as product name, Vyr as company;
#  - the host tool is in tools/ for both;
#  - THIRD_PARTY_NOTICES.txt names only files that are there, and the
#    libraries our link puts into every binary of ours: on Windows GLEW, the
#    GCC runtime and the MinGW-w64 runtime (static by the toolchain file),
#    and CLI11 in the host tool on both. (scripts/third-party-notices.sh
#    itself refuses a file linked in of no known origin.)
#
# Usage: scripts/check-package.sh [DIST [FXHOST]]
#        (default: dist and build/linux/tools/fxhost/fxhost)
# Exits 1 on any problem, 2 on bad usage.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

dist="$(realpath -m -- "${1:-$repoRoot/dist}")"
fxhost="$(realpath -m -- "${2:-$repoRoot/build/linux/tools/fxhost/fxhost}")"
product=VyrVexlorimar
company=Vyr

say() { printf '[check-package] %s\n' "$*"; }
if [[ ! -d "$dist" ]]; then
  say "no such folder: $dist (scripts/package.sh makes it)" >&2
  exit 2
fi
if [[ ! -x "$fxhost" ]]; then
  say "no host tool at $fxhost (scripts/build-linux.sh builds it)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/fx-check-package.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT

failures=0
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

# The name of the one archive of a platform; false with a message if there
# is none or more than one.
findArchive() {
  local archives=()
  mapfile -t archives < <(find "$dist" -maxdepth 1 -name "$product-*-$1" -printf '%f\n')
  if ((${#archives[@]} != 1)); then
    say "FAIL: expected one $product-VERSION-$1 in $dist, found ${#archives[@]}: ${archives[*]}" >&2
    return 1
  fi
  echo "${archives[0]}"
}

# checkChecksums FOLDER: SHA256SUMS.txt lists every other file, all matching.
checkChecksums() {
  local folder="$1" listed present
  if ! (cd "$folder" && sha256sum --quiet --strict -c SHA256SUMS.txt); then
    fail "$folder: files do not match SHA256SUMS.txt"
  fi
  listed="$(sed 's/^[0-9a-f]\{64\}  //' "$folder/SHA256SUMS.txt" | LC_ALL=C sort)"
  present="$(cd "$folder" && find . -type f ! -name SHA256SUMS.txt -printf '%P\n' | LC_ALL=C sort)"
  if [[ "$listed" != "$present" ]]; then
    fail "$folder: SHA256SUMS.txt does not list exactly the files there:"
    diff <(echo "$listed") <(echo "$present") | sed 's/^/    /'
  fi
}

# checkTopFolder UNPACKED STEM: the archive unpacked into UNPACKED holds
# just the folder STEM.
checkTopFolder() {
  local into="$1" stem="$2" entries
  entries="$(ls -A "$into")"
  if [[ "$entries" != "$stem" ]]; then
    fail "$stem: the archive should hold the one folder $stem, holds: $(tr '\n' ' ' <<<"$entries")"
    return 1
  fi
}

checkTexts() {
  local folder="$1" name
  for name in INSTALL.txt LICENSE.txt THIRD_PARTY_NOTICES.txt SHA256SUMS.txt; do
    [[ -s "$folder/$name" ]] || fail "$(basename "$folder"): no $name"
  done
  grep -qF "$version" "$folder/INSTALL.txt" 2>/dev/null || fail "$(basename "$folder"): INSTALL.txt does not name version $version"
  cmp -s "$folder/LICENSE.txt" "$repoRoot/LICENSE" || fail "$(basename "$folder"): LICENSE.txt is not the project's LICENSE"
  checkChecksums "$folder"
}

# holdersIn FOLDER LIBRARY: the files the notices say hold LIBRARY (the
# start of its heading), one a line.
holdersIn() {
  awk -v library="$2" 'index($0, library) == 1 { found = 1; next } found && /^In: / { sub(/^In: /, ""); print; exit }' \
    "$1/THIRD_PARTY_NOTICES.txt" 2>/dev/null | sed 's/, /\n/g'
}

# checkNotices FOLDER BINARY LIBRARY...: the notices name each LIBRARY as
# held by BINARY, and every file they name is in the folder.
checkNotices() {
  local folder="$1" binary="$2" library named
  shift 2
  for library in "$@"; do
    holdersIn "$folder" "$library" | grep -qxF "$binary" ||
      fail "$(basename "$folder"): THIRD_PARTY_NOTICES.txt does not name $library for $binary"
  done
  while IFS= read -r named; do
    [[ -f "$folder/$named" ]] || fail "$(basename "$folder"): THIRD_PARTY_NOTICES.txt names $named, which is not there"
  done < <(sed -n 's/^In: //p' "$folder/THIRD_PARTY_NOTICES.txt" 2>/dev/null | sed 's/, /\n/g' | sort -u)
}

# The plug-ins of a folder by path below it, without the extension.
pluginsIn() {
  find "$1" -maxdepth 2 -name "*.$2" ! -path "*/tools/*" -printf '%P\n' | sed "s/\.$2\$//" | LC_ALL=C sort
}

# infoField REPORT KEY: a line "KEY   value" of fxhost info.
infoField() { sed -n "s/^$2 \{1,\}//p" <<<"$1" | head -n1; }

say "checking $dist"
(cd "$dist" && sha256sum --quiet --strict -c SHA256SUMS.txt) || fail "the archives do not match $dist/SHA256SUMS.txt"

if ! windowsArchive="$(findArchive windows-x64.zip)" || ! linuxArchive="$(findArchive linux-x86_64.tar.gz)"; then
  exit 1
fi
listedArchives="$(sed 's/^[0-9a-f]\{64\}  //' "$dist/SHA256SUMS.txt" | LC_ALL=C sort)"
[[ "$listedArchives" == "$(printf '%s\n' "$linuxArchive" "$windowsArchive" | LC_ALL=C sort)" ]] ||
  fail "SHA256SUMS.txt should list the two archives, lists: $(tr '\n' ' ' <<<"$listedArchives")"
windowsStem="${windowsArchive%.zip}"
linuxStem="${linuxArchive%.tar.gz}"
version="${windowsStem#"$product-"}"
version="${version%-windows-x64}"
[[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$windowsArchive: no version of three numbers in the name"
[[ "$linuxStem" == "$product-$version-linux-x86_64" ]] || fail "$linuxArchive: not version $version like $windowsArchive"
say "version $version"

mkdir -p "$work/windows" "$work/linux"
unzip -q "$dist/$windowsArchive" -d "$work/windows"
tar -xzf "$dist/$linuxArchive" -C "$work/linux"
checkTopFolder "$work/windows" "$windowsStem" || true
checkTopFolder "$work/linux" "$linuxStem" || true
windows="$work/windows/$windowsStem"
linux="$work/linux/$linuxStem"
checkTexts "$windows"
checkTexts "$linux"
[[ -f "$windows/tools/fxhost.exe" ]] || fail "$windowsStem: no tools/fxhost.exe"
[[ -x "$linux/tools/fxhost" ]] || fail "$linuxStem: no tools/fxhost"
checkNotices "$windows" tools/fxhost.exe GLEW "The GCC runtime" "The MinGW-w64 runtime" CLI11
checkNotices "$linux" tools/fxhost CLI11

linuxPlugins="$(pluginsIn "$linux" so)"
windowsPlugins="$(pluginsIn "$windows" dll)"
say "plug-ins: $(tr '\n' ' ' <<<"$linuxPlugins")"
grep -qx "$product" <<<"$linuxPlugins" || fail "$linuxStem: no $product.so at the top"
if [[ "$linuxPlugins" != "$windowsPlugins" ]]; then
  fail "the archives hold different plug-ins:"
  diff <(echo "$linuxPlugins") <(echo "$windowsPlugins") | sed 's/^/    /'
fi

while read -r plugin; do
  [[ -n "$plugin" ]] || continue
  bash "$repoRoot/scripts/check-so.sh" "$linux/$plugin.so" || fail "$plugin.so: exports"
  if ! report="$("$fxhost" info "$linux/$plugin.so" </dev/null 2>&1)"; then
    fail "$plugin.so does not load in fxhost:"
    sed 's/^/    /' <<<"$report"
    continue
  fi
  name="$(infoField "$report" Name)"
  say "$plugin: ID $(infoField "$report" ID), name '$name'"
  [[ -f "$windows/$plugin.dll" ]] || continue
  checkNotices "$windows" "$plugin.dll" GLEW "The GCC runtime" "The MinGW-w64 runtime"
  bash "$repoRoot/scripts/check-dll.sh" "$windows/$plugin.dll" || fail "$plugin.dll: exports or imports"
  bash "$repoRoot/scripts/check-dll-version.sh" "$windows/$plugin.dll" "$version" "$name" "$company" ||
    fail "$plugin.dll: version resource"
done <<<"$linuxPlugins"

if ((failures)); then
  say "$failures problem(s)"
  exit 1
fi
say "OK: $windowsArchive and $linuxArchive"

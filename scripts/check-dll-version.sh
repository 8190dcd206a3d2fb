#!/usr/bin/env bash
# Checks the version resource of a Windows plug-in DLL, which Windows shows
# under the file's Properties > Details and hosts show in their plug-in lists:
# file and product version (numbers and texts), product name, company,
# original file name, and a description and copyright that are not empty.
# The resource is read back from the DLL with the cross toolchain's windres.
#
# Usage: scripts/check-dll-version.sh DLL VERSION PRODUCT COMPANY
#        e.g. check-dll-version.sh VyrEcho.dll 1.0.0 "Vyr Echo" Vyr
# Prints what it found; exits 1 on any violation, 2 on bad usage.
set -euo pipefail

if (($# != 4)); then
  echo "usage: $0 DLL VERSION PRODUCT COMPANY" >&2
  exit 2
fi
dll="$1"
version="$2"
product="$3"
company="$4"

windres=x86_64-w64-mingw32-windres
if ! command -v "$windres" >/dev/null; then
  echo "check-dll-version: $windres not found (install binutils-mingw-w64-x86-64)" >&2
  exit 2
fi
if [[ ! -f "$dll" ]]; then
  echo "check-dll-version: no such file: $dll" >&2
  exit 2
fi
if [[ ! "$version" =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)$ ]]; then
  echo "check-dll-version: VERSION must be three numbers, like 1.0.0, not '$version'" >&2
  exit 2
fi
versionNumbers="${BASH_REMATCH[1]}, ${BASH_REMATCH[2]}, ${BASH_REMATCH[3]}, 0"

if ! script="$("$windres" --input-format=coff --output-format=rc --input="$dll" 2>&1)"; then
  echo "check-dll-version: $windres cannot read the resources of $dll:" >&2
  echo "$script" >&2
  exit 1
fi

failures=0
fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
}

echo "check-dll-version: $dll"
if ! grep -q '^[0-9]* VERSIONINFO' <<<"$script"; then
  fail "no version resource"
fi

# expectNumbers KEY: ' FILEVERSION 1, 0, 0, 0' as windres writes it.
expectNumbers() {
  local found
  found="$(sed -n "s/^ *$1 *//p" <<<"$script" | head -n1)"
  echo "  $1: ${found:-none}"
  [[ "$found" == "$versionNumbers" ]] || fail "$1 is '${found}', expected '$versionNumbers'"
}
expectNumbers FILEVERSION
expectNumbers PRODUCTVERSION

# Each string of the resource as KEY=VALUE, from lines like
#       VALUE "ProductName", "Vyr Echo"
declare -A strings=()
while IFS=$'\t' read -r key value; do
  strings[$key]="$value"
done < <(sed -n 's/^ *VALUE "\([A-Za-z]*\)", "\(.*\)"$/\1\t\2/p' <<<"$script")

expectString() {
  local found="${strings[$1]-}"
  echo "  $1: ${found:-none}"
  [[ "$found" == "$2" ]] || fail "$1 is '$found', expected '$2'"
}
expectText() {
  local found="${strings[$1]-}"
  echo "  $1: ${found:-none}"
  [[ -n "$found" ]] || fail "$1 is missing or empty"
}
expectString ProductName "$product"
expectString CompanyName "$company"
expectString FileVersion "$version"
expectString ProductVersion "$version"
expectString OriginalFilename "$(basename "$dll")"
expectText FileDescription
expectText LegalCopyright

if ((failures)); then
  echo "check-dll-version: $failures problem(s) in $dll"
  exit 1
fi
echo "check-dll-version: OK"

#!/usr/bin/env bash
# Writes the THIRD_PARTY_NOTICES.txt of a release archive from what the
# linker put into the binaries it ships, not from a list kept by hand: each
# binary's link map (cmake/LinkMap.cmake) names the object files and library
# members that went in, and the compiler's dependency file of each of this
# project's objects names the headers it was compiled from (header-only
# libraries leave no other trace). packaging/third-party/origins.tsv says
# which licence text each of those files needs; the notices hold each text
# once, with the files that carry it. A file no row of the table matches
# is an error naming it, so nothing linked in ships without its notice.
#
# Usage: scripts/third-party-notices.sh OUTPUT NAME=BINARY...
#   NAME: the binary's path in the archive (tools/fxhost.exe);
#   BINARY: the built file; its map is TARGET.map beside it.
# Exits 1 on a file of unknown origin or a missing map, 2 on bad usage.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"

say() { printf 'third-party-notices: %s\n' "$*" >&2; }
if (($# < 2)); then
  echo "usage: $0 OUTPUT NAME=BINARY..." >&2
  exit 2
fi
output="$1"
shift
folder="$repoRoot/packaging/third-party"

# resolveIn FOLDER: the paths on standard input, relative ones taken from
# FOLDER, with links resolved; this tree's files relative to its root.
resolveIn() {
  (cd "$1" && xargs -r -d '\n' realpath -m --) | sed "s|^$repoRoot/||"
}

# objectsFolder ARCHIVE: where CMake keeps the objects of one of this
# build's archives, each with its .d: CMakeFiles/TARGET.dir beside the
# archive, or the archive's own folder for the objects.a a Windows link
# collects a target's objects in.
objectsFolder() {
  if [[ "$(basename "$1")" == objects.a ]]; then
    dirname "$1"
  else
    echo "$(dirname "$1")/CMakeFiles/$(basename "$1" .a | sed 's/^lib//').dir"
  fi
}

# headersOf DEPFILE...: the headers (and sources) the dependency files
# name, each resolved from the folder its compiler ran in (the one above
# CMakeFiles/).
headersOf() {
  local depfile
  printf '%s\n' "$@" | sed 's|/CMakeFiles/.*||' | LC_ALL=C sort -u | while IFS= read -r ranIn; do
    for depfile in "$@"; do
      if [[ "${depfile%%/CMakeFiles/*}" == "$ranIn" ]]; then
        printf '%s\n' "$depfile"
      fi
    done | xargs -r -d '\n' awk '{ sub(/\\$/, ""); for (i = 1; i <= NF; ++i) if ($i !~ /:$/) print $i }' |
      LC_ALL=C sort -u | resolveIn "$ranIn"
  done
}

# linkedFiles MAP: every file the map says went into the binary: objects
# linked whole, library members, and for this project's own objects the
# headers they were compiled from.
linkedFiles() {
  local map="$1" linkedFrom archive member objects depfiles=()
  linkedFrom="$(dirname "$map")"
  local -A membersOf=()
  while IFS= read -r object; do
    echo "$object"
    if [[ "$object" == build/* && -f "$repoRoot/$object.d" ]]; then
      depfiles+=("$repoRoot/$object.d")
    fi
  done < <(sed -n 's/^LOAD \(.*\.o\(bj\)\?\)$/\1/p' "$map" | resolveIn "$linkedFrom")
  local -A resolved=()
  while IFS=$'\t' read -r archive member; do
    [[ -n "${resolved[$archive]:-}" ]] || resolved[$archive]="$(resolveIn "$linkedFrom" <<<"$archive")"
    archive="${resolved[$archive]}"
    echo "$archive($member)"
    if [[ "$archive" == build/* ]]; then
      membersOf[$archive]+="$member.d"$'\n'
    fi
  done < <(grep -o '^[^ ]*\.a([^)]*)' "$map" | LC_ALL=C sort -u | sed 's/^\([^(]*\)(\(.*\))$/\1\t\2/')
  for archive in "${!membersOf[@]}"; do
    objects="$(objectsFolder "$repoRoot/$archive")"
    [[ -d "$objects" ]] || continue
    mapfile -t -O "${#depfiles[@]}" depfiles < <(find "$objects" -name '*.d' |
      awk -v names="${membersOf[$archive]}" 'BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; ++i) wanted[list[i]] = 1 }
        { file = $0; sub(/.*\//, "", file); if (file in wanted) print }')
  done
  ((${#depfiles[@]} == 0)) || headersOf "${depfiles[@]}"
}

mapfile -t rules < <(grep -v '^#' "$folder/origins.tsv" | grep -v '^[[:space:]]*$')
# findOrigin PATH: sets origin to the licence text file of the first rule
# matching, "-" for none needed, empty for no rule.
findOrigin() {
  local rule text
  origin=""
  for rule in "${rules[@]}"; do
    if [[ "$1" =~ ^(${rule%%$'\t'*})$ ]]; then
      text="${rule#*$'\t'}"
      origin="${text%% *}"
      return
    fi
  done
}

declare -A holders=()
unknown=()
for pair in "$@"; do
  name="${pair%%=*}"
  binary="${pair#*=}"
  if [[ "$name" == "$pair" || -z "$name" ]]; then
    echo "usage: $0 OUTPUT NAME=BINARY...; '$pair' has no NAME=" >&2
    exit 2
  fi
  map="$(dirname "$binary")/$(basename "$binary" | sed 's/\.[^.]*$//').map"
  if [[ ! -s "$map" ]]; then
    say "no link map $map for $name (the build writes it with fx_write_link_map)"
    exit 1
  fi
  while IFS= read -r file; do
    findOrigin "$file"
    case "$origin" in
      "") unknown+=("$file (in $name)") ;;
      -) ;;
      *) [[ " ${holders[$origin]:-} " == *" $name "* ]] || holders[$origin]+="${holders[$origin]:+ }$name" ;;
    esac
  done < <(linkedFiles "$map" | LC_ALL=C sort -u)
done

if ((${#unknown[@]})); then
  say "files of unknown origin went into what ships; say in packaging/third-party/origins.tsv where they come from:"
  printf '  %s\n' "${unknown[@]}" >&2
  exit 1
fi

rule="$(printf '=%.0s' {1..76})"
{
  echo "Third-party notices"
  echo
  echo "Besides this project's own code (LICENSE.txt), the files of this folder"
  echo "hold code of the libraries below. Each is named with the files that hold"
  echo "it, then its licence, as its makers give it."
  while IFS=$'\t' read -r text title source; do
    [[ "$text" == \#* || -z "${holders[$text]:-}" ]] && continue
    echo
    echo "$rule"
    echo "$title"
    echo "In: ${holders[$text]// /, }"
    echo "Text from: $source"
    echo "$rule"
    echo
    cat "$folder/$text"
    unset "holders[$text]"
  done <"$folder/licences.tsv"
} >"$output"
if ((${#holders[@]})); then
  say "origins.tsv names licence texts that licences.tsv does not: ${!holders[*]}"
  exit 1
fi

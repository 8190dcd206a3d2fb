#!/usr/bin/env bash
# Fetches GLEW's source from Debian's `glew` source package, for the Windows
# build, which compiles GLEW statically into the plug-in.
#
# Usage: scripts/fetch-glew-source.sh [DEST]   (default: third_party/glew)
#
# The tree lands in DEST with src/glew.c and include/GL/glew.h ready to
# compile (the upstream release tarball ships them generated). Nothing is
# downloaded when DEST already holds them. Needs root the first time, to add
# deb-src entries for the configured Debian suites.
set -euo pipefail

repoRoot="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dest="${1:-$repoRoot/third_party/glew}"
aptDir=/etc/apt
srcListBase=$aptDir/sources.list.d/debian-src

log() { printf '[fetch-glew] %s\n' "$*"; }

isComplete() {
  [[ -f "$1/src/glew.c" && -f "$1/include/GL/glew.h" && -f "$1/include/GL/wglew.h" ]]
}

if isComplete "$dest"; then
  log "GLEW source already present in $dest"
  exit 0
fi

if ! command -v dpkg-source >/dev/null; then
  echo "fetch-glew: dpkg-source is missing; install dpkg-dev (scripts/setup-debian.sh does)" >&2
  exit 1
fi

# Debian suites look like "<codename>", "<codename>-updates", "<codename>-security"...
# Matching them keeps third-party repositories (which often carry no sources) out.
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
if [[ -z "$codename" ]]; then
  echo "fetch-glew: cannot tell the Debian codename from /etc/os-release" >&2
  exit 1
fi

hasGlewSource() {
  [[ -n "$(apt-cache showsrc glew 2>/dev/null | sed -n '/^Package: glew$/p')" ]]
}

# Print deb-src twins of the enabled deb entries for Debian suites: deriveDeb822
# from the deb822 *.sources stanzas, deriveOneLine from one-line sources.list
# entries. Each prints nothing when there is nothing to add.
deriveDeb822() {
  local files=()
  for f in "$aptDir"/sources.list.d/*.sources; do
    [[ -f "$f" && "$f" != "$srcListBase.sources" ]] && files+=("$f")
  done
  ((${#files[@]})) || return 0
  awk -v codename="$codename" '
    function flush(   i, keep, n, words, suitesOk) {
      if (nlines == 0) return
      keep = (types ~ /(^|[ \t])deb([ \t]|$)/) && tolower(enabled) != "no"
      suitesOk = 0
      n = split(suites, words, /[ \t]+/)
      for (i = 1; i <= n; i++)
        if (words[i] ~ ("^" codename "(-[a-z]+)?$")) suitesOk = 1
      if (keep && suitesOk) {
        if (printed++) print ""
        for (i = 1; i <= nlines; i++) {
          if (lines[i] ~ /^Types:/) print "Types: deb-src"
          else print lines[i]
        }
      }
      nlines = 0; types = ""; suites = ""; enabled = ""
    }
    /^[ \t]*$/ { flush(); next }
    {
      lines[++nlines] = $0
      if ($0 ~ /^Types:/)   { types = $0;   sub(/^Types:[ \t]*/, "", types) }
      if ($0 ~ /^Suites:/)  { suites = $0;  sub(/^Suites:[ \t]*/, "", suites) }
      if ($0 ~ /^Enabled:/) { enabled = $0; sub(/^Enabled:[ \t]*/, "", enabled) }
    }
    END { flush() }
  ' < <(for f in "${files[@]}"; do cat "$f"; echo; done)
}

deriveOneLine() {
  local files=()
  [[ -f "$aptDir/sources.list" ]] && files+=("$aptDir/sources.list")
  for f in "$aptDir"/sources.list.d/*.list; do
    [[ -f "$f" && "$f" != "$srcListBase.list" ]] && files+=("$f")
  done
  ((${#files[@]})) || return 0
  # "deb [options] URI suite components..." -> the same line as deb-src.
  awk -v codename="$codename" '
    $1 == "deb" {
      suiteField = ($2 ~ /^\[/) ? 4 : 3
      if ($2 ~ /^\[/ && $2 !~ /\]$/) next   # options with spaces: leave alone
      if ($suiteField ~ ("^" codename "(-[a-z]+)?$")) { sub(/^deb/, "deb-src"); print }
    }
  ' "${files[@]}"
}

writeIfChanged() {
  local path="$1" content="$2"
  if [[ -z "$content" ]]; then
    return 1
  fi
  if [[ -f "$path" ]] && [[ "$(cat "$path")" == "$content" ]]; then
    return 1
  fi
  printf '%s\n' "$content" >"$path"
  log "wrote $path"
}

if ! hasGlewSource; then
  if [[ $EUID -ne 0 ]]; then
    echo "fetch-glew: no deb-src entry offers glew; run once as root to add one" >&2
    exit 1
  fi
  changed=0
  header="# deb-src twins of the Debian entries, for 'apt-get source' (added by scripts/fetch-glew-source.sh)"
  deb822="$(deriveDeb822)"
  if [[ -n "$deb822" ]] && writeIfChanged "$srcListBase.sources" "$header"$'\n'"$deb822"; then changed=1; fi
  oneLine="$(deriveOneLine)"
  if [[ -n "$oneLine" ]] && writeIfChanged "$srcListBase.list" "$header"$'\n'"$oneLine"; then changed=1; fi
  if [[ -z "$deb822" && -z "$oneLine" ]]; then
    echo "fetch-glew: found no Debian '$codename' deb entries to derive deb-src entries from" >&2
    exit 1
  fi
  log "apt-get update (changed source lists: $changed)"
  apt-get update -qq
  if ! hasGlewSource; then
    echo "fetch-glew: apt still offers no source for glew after adding deb-src entries" >&2
    exit 1
  fi
fi

# Download and unpack beside DEST, then move the tree into place in one step,
# so an interrupted run never leaves a half-filled DEST that looks complete.
parent="$(dirname "$dest")"
mkdir -p "$parent"
work="$(mktemp -d "$parent/.glew-download.XXXXXX")"
trap 'rm -rf "$work"' EXIT
log "apt-get source glew into $work"
# The temporary folder is root's own; apt's unprivileged download user could
# not write there, so download as the caller (apt would only warn and do so).
(cd "$work" && apt-get source -qq -o APT::Sandbox::User="$(id -un)" glew >/dev/null)
tree="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'glew-*' | head -n 1)"
if [[ -z "$tree" ]] || ! isComplete "$tree"; then
  echo "fetch-glew: the unpacked source has no pre-generated src/glew.c and include/GL/glew.h" >&2
  exit 1
fi
rm -rf "$dest"
mv "$tree" "$dest"
version="$(sed -n 's/^GLEW_\(MAJOR\|MINOR\|MICRO\) *= *//p' "$dest/config/version" | paste -sd.)"
log "GLEW $version source ready in $dest"

#!/usr/bin/env bash
# Renders the reference frames of tests/data/reference_frames/sets.txt with
# the plug-in as built now, and keeps the frames the table names. Run it only
# when the picture is meant to change; faster code must reproduce them.
#   scripts/make-reference-frames.sh [BUILD_DIR]   (default build/linux)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
build=${1:-build/linux}
fxhost=$build/tools/fxhost/fxhost
plugin=$build/plugin/VyrVexlorimar.so
table=tests/data/reference_frames/sets.txt
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

grep -v '^\s*#' "$table" | while IFS='|' read -r name _bar size frames kept settings; do
  name=$(echo "$name" | xargs)
  [ -n "$name" ] || continue
  size=$(echo "$size" | xargs)
  frames=$(echo "$frames" | xargs)
  kept=$(echo "$kept" | xargs)
  # The settings are written as a shell would take them (quoted labels).
  eval "extra=($settings)"
  "$fxhost" render "$plugin" --size "$size" --frames "$frames" --format png --quiet \
    --out "$scratch/$name" "${extra[@]}" </dev/null
  mkdir -p "tests/data/reference_frames/$name"
  rm -f "tests/data/reference_frames/$name"/*.png
  for f in ${kept//,/ }; do
    cp "$scratch/$name/$(printf 'frame_%04d.png' "$f")" "tests/data/reference_frames/$name/"
  done
  echo "$name: frames $kept"
done

#!/usr/bin/env bash
# Prepares the machine, builds the Linux tree, shows what the built plug-in
# tells a host about itself, and renders what the effect looks like:
#   out/demo/frame_0001.png ... and out/demo/demo.mp4   4 s of the synthetic dancer
#   out/contact_sheet.png                               the main parameters swept
# and copies the sheet and one frame to docs/images/ for the README.
# Safe to run again: every output is rewritten.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
trap reportOutcome EXIT
cd "$repoRoot"

fxhost="${FXHOST:-build/linux/tools/fxhost/fxhost}"
plugin="${FX_PLUGIN:-build/linux/plugin/VyrVexlorimar.so}"

# 96 frames at 24 fps: 4 s of the dancer. On two cores without a GPU a
# 640x360 frame takes about a third of a second.
demoFrames=96
demoFps=24
demoSize=640x360
# The frame shown in the README: 2.5 s in, the liquid well across the body.
readmeFrame=out/demo/frame_0060.png
readmeBackground=0x2a2a2a

renderDemo() {
  rm -rf out/demo # a shorter clip than last time must not leave old frames behind
  "$fxhost" render "$plugin" --frames "$demoFrames" --fps "$demoFps" --size "$demoSize" --seed 1 \
    --out out/demo --mp4 out/demo/demo.mp4
}

# The PNG frames keep the transparency around the dancer; the README shows
# the frame over dark grey rather than black, so the dark body stays visible.
publishImages() {
  mkdir -p docs/images
  cp out/contact_sheet.png docs/images/contact_sheet.png
  ffmpeg -loglevel error -y -f lavfi -i "color=c=${readmeBackground}:s=${demoSize}" -i "$readmeFrame" \
    -filter_complex "[0:v][1:v]overlay=format=auto" -frames:v 1 docs/images/demo_frame.png
  ls -l docs/images
}

step "setup: packages and GLEW source" bash scripts/setup-debian.sh
step "build Linux (build/linux)" bash scripts/build-linux.sh linux
step "plug-in info" "$fxhost" info "$plugin"
step "demo clip: ${demoFrames} frames, ${demoSize} at ${demoFps} fps (out/demo)" renderDemo
step "contact sheet (out/contact_sheet.png)" "$fxhost" sheet "$plugin" --out out/contact_sheet.png
step "README pictures (docs/images)" publishImages

#!/usr/bin/env bash
# Prepares the machine, builds the Linux tree, shows what the built plug-in
# tells a host about itself, and renders what the effect looks like:
#   out/demo/frame_0001.png ... and out/demo/demo.mp4   4 s of the synthetic dancer
#   out/contact_sheet.png                               the main parameters swept
#   out/dissolve/ and out/dissolve.webp                 a Dissolve ramp, looping
#   out/debris/frame_0001.png ... and out/debris/debris.mp4  the dancer shedding Solid debris
#   out/materials.png                                   the ten debris materials
# and copies the sheets, one frame of each clip and the loop to docs/images/
# for the README.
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
# The README's loop: the dancer dissolving over 2 s at a small size, so the
# animated WebP stays at a few hundred kilobytes.
loopFrames=36
loopFps=18
loopSize=320x180

renderDemo() {
  rm -rf out/demo # a shorter clip than last time must not leave old frames behind
  "$fxhost" render "$plugin" --frames "$demoFrames" --fps "$demoFps" --size "$demoSize" --seed 1 \
    --out out/demo --mp4 out/demo/demo.mp4
}

# The debris clip: 3 s of the dancer shedding Solid chunks that tumble,
# bounce and come to rest on the floor.
debrisFrames=72
debrisFrame=out/debris/frame_0066.png

renderDebris() {
  rm -rf out/debris
  "$fxhost" render "$plugin" --frames "$debrisFrames" --fps "$demoFps" --size "$demoSize" --seed 1 \
    --set Material=Solid --set Debris=1 --out out/debris --mp4 out/debris/debris.mp4
}

renderLoop() {
  rm -rf out/dissolve
  "$fxhost" render "$plugin" --frames "$loopFrames" --fps "$loopFps" --size "$loopSize" --seed 1 \
    --ramp Dissolve=0:1 --format png --out out/dissolve
  # Over dark grey, as the README's other pictures; then back again, so the
  # loop has no jump.
  ffmpeg -loglevel error -y -f lavfi -i "color=c=${readmeBackground}:s=${loopSize}:r=${loopFps}" \
    -framerate "$loopFps" -i out/dissolve/frame_%04d.png \
    -filter_complex "[0:v][1:v]overlay=format=auto:shortest=1,split[a][b];[b]reverse[r];[a][r]concat=n=2:v=1" \
    -c:v libwebp_anim -lossless 0 -quality 70 -loop 0 out/dissolve.webp
  ls -l out/dissolve.webp
}

# The PNG frames keep the transparency around the dancer; the README shows
# the frame over dark grey rather than black, so the dark body stays visible.
publishImages() {
  mkdir -p docs/images
  cp out/contact_sheet.png docs/images/contact_sheet.png
  cp out/dissolve.webp docs/images/dissolve.webp
  cp out/materials.png docs/images/materials.png
  ffmpeg -loglevel error -y -f lavfi -i "color=c=${readmeBackground}:s=${demoSize}" -i "$readmeFrame" \
    -filter_complex "[0:v][1:v]overlay=format=auto" -frames:v 1 docs/images/demo_frame.png
  ffmpeg -loglevel error -y -f lavfi -i "color=c=${readmeBackground}:s=${demoSize}" -i "$debrisFrame" \
    -filter_complex "[0:v][1:v]overlay=format=auto" -frames:v 1 docs/images/debris_frame.png
  ls -l docs/images
}

step "setup: packages and GLEW source" bash scripts/setup-debian.sh
step "build Linux (build/linux)" bash scripts/build-linux.sh linux
step "plug-in info" "$fxhost" info "$plugin"
step "demo clip: ${demoFrames} frames, ${demoSize} at ${demoFps} fps (out/demo)" renderDemo
step "contact sheet (out/contact_sheet.png)" "$fxhost" sheet "$plugin" --out out/contact_sheet.png
step "debris clip: ${debrisFrames} frames, ${demoSize}, Solid (out/debris)" renderDebris
step "materials sheet (out/materials.png)" "$fxhost" sheet "$plugin" --materials --out out/materials.png
step "Dissolve loop: ${loopFrames} frames, ${loopSize} (out/dissolve.webp)" renderLoop
step "README pictures (docs/images)" publishImages

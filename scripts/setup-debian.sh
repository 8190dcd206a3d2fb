#!/usr/bin/env bash
# Prepares a Debian 12 machine for every build and test of this project:
# installs the packages (only when one is missing, so reruns are fast) and
# fetches GLEW's source for the Windows build. Safe to run any number of times.
set -euo pipefail

repoRoot="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # native build and tests
  build-essential cmake g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  # header-only libraries of the host tool, used by the Linux and the mingw
  # build alike: stb_image and stb_image_write (PNG without libpng) and CLI11
  # (command lines)
  libstb-dev libcli11-dev
  # OpenGL through GLEW, EGL and Mesa's software rasteriser (llvmpipe)
  libglew-dev libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri
  # shader validation
  glslang-tools
  # Windows cross-build; the posix thread model gives std::mutex and friends.
  # Its windres also reads the DLLs' version resources back for the checks.
  g++-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  binutils-mingw-w64-x86-64 mingw-w64-tools
  # the release archives (scripts/package.sh, scripts/check-package.sh)
  zip unzip
  # the Windows host tool under 64-bit Wine, on a virtual X display
  wine wine64 xvfb
  # `apt-get source` for GLEW's source
  dpkg-dev
  # video tooling (ffmpeg and ffprobe decode and encode the host tool's clips)
  # and memory checking
  ffmpeg valgrind
)

log() { printf '[setup] %s\n' "$*"; }

missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)"
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]})); then
  if [[ $EUID -ne 0 ]]; then
    echo "setup: missing packages (${missing[*]}); run this script as root" >&2
    exit 1
  fi
  log "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  # Another apt run (an unattended upgrade, say) may hold the lock for a while.
  aptOptions=(-o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0)
  apt-get "${aptOptions[@]}" update -qq
  apt-get "${aptOptions[@]}" install -y -qq "${missing[@]}" >/dev/null
  log "packages installed"
else
  log "all ${#packages[@]} packages already installed"
fi

bash "$repoRoot/scripts/fetch-glew-source.sh"

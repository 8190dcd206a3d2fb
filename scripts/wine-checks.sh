#!/usr/bin/env bash
# The Windows plug-in in a Windows host: runs the Windows build of fxhost
# under Wine, where it loads the 64-bit DLL with LoadLibrary and
# GetProcAddress and renders in a WGL OpenGL 4.1 core context, and holds
# what it sees against the Linux library driven by the Linux fxhost:
#  - info: the DLL tells the host exactly what the Linux library tells, also
#    when its path is given from the root as Linux writes it (/work/...);
#  - render: a short clip of the synthetic dancer gives the same frames as
#    the Linux library's (both run on Mesa's llvmpipe, so within a step or two);
#  - lifecycle: two instances in one context, added and removed three times;
#  - render --input: a folder of PNG frames, read by stb_image in the Windows
#    tool and by libpng in the Linux one, gives the same frames; a file in
#    it that is no PNG stops the render with a message naming it;
#  - files that are no plug-in are refused with a message, not a crash;
#  - a plug-in that crashes, hangs, computes without end, calls exit() or
#    abort() in a request (the test suite's misbehaving fixture, compiled
#    here for Windows) ends the tool with exit code 1 and a message naming
#    the request;
#  - validate: each check in a process of its own, a crash failing only
#    the checks it happens in, and the DLL at strictness 10;
#  - the performance log: with a "perf_on" marker in the Wine user's
#    documents folder, at a path with a non-ASCII letter, the DLL writes
#    its lines into perf.log beside it.
# Xvfb, the wineserver and the prefix are this script's own and are gone
# when it ends, whether the checks pass or not (scripts/wine-session.sh).
#
# Usage: scripts/wine-checks.sh [LINUX_BUILD [WINDOWS_BUILD]]
#        (default build/linux and build/windows, as the presets make them)
# Outputs stay in build/wine-checks for a look after a failure.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=scripts/wine-session.sh
. "$repoRoot/scripts/wine-session.sh"
cd "$repoRoot"

linuxBuild="${1:-build/linux}"
windowsBuild="${2:-build/windows}"
linuxHost="$linuxBuild/tools/fxhost/fxhost"
linuxPlugin="$linuxBuild/plugin/VyrVexlorimar.so"
windowsHost="$windowsBuild/tools/fxhost/fxhost.exe"
windowsPlugin="$windowsBuild/plugin/VyrVexlorimar.dll"
work="$repoRoot/build/wine-checks"

# A short clip at a small size: enough frames for the effect's history
# passes to matter, little enough for llvmpipe under Wine.
clipArguments=(--frames 8 --size 128x72 --fps 24 --seed 1 --no-mp4 --quiet)
# Same shaders on the same renderer; the step allows for the input picture
# being computed by two C libraries' maths.
frameTolerance=2

say() { printf '[wine-checks] %s\n' "$*"; }

missing=()
for file in "$linuxHost" "$linuxPlugin"; do
  [[ -f "$file" ]] || missing+=("$file (scripts/build-linux.sh)")
done
for file in "$windowsHost" "$windowsPlugin"; do
  [[ -f "$file" ]] || missing+=("$file (scripts/build-windows.sh)")
done
if ((${#missing[@]})); then
  say "not built yet:"
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work"

failures=()
# runCheck NAME FUNCTION: a failed check is reported and the rest still run.
runCheck() {
  local name="$1"
  shift
  say "check: $name"
  if "$@"; then
    say "PASS: $name"
  else
    say "FAIL: $name"
    failures+=("$name")
  fi
}

# The Plug-in line names the file, which differs by platform; every other
# line must be equal, the parameter table included.
checkInfo() {
  "$linuxHost" info "$linuxPlugin" </dev/null >"$work/info-linux.txt" || return 1
  wineRun 120 "$windowsHost" info "$(windowsPath "$windowsPlugin")" >"$work/info-windows.txt" || return 1
  if ! grep -q '(display names asked with an instance)' "$work/info-windows.txt"; then
    say "the Windows host made no instance (no WGL context, or instantiation failed)"
    return 1
  fi
  diff -u --label linux <(sed '/^Plug-in /d' "$work/info-linux.txt") \
    --label windows <(sed '/^Plug-in /d' "$work/info-windows.txt") || return 1
  # A path from the root is a path, not a Windows-style option.
  wineRun 120 "$windowsHost" info "$(realpath "$windowsPlugin")" >"$work/info-rooted.txt" || return 1
  diff -u --label 'Z:\ path' <(sed '/^Plug-in /d' "$work/info-windows.txt") \
    --label '/ path' <(sed '/^Plug-in /d' "$work/info-rooted.txt")
}

checkRender() {
  "$linuxHost" render "$linuxPlugin" "${clipArguments[@]}" --out "$work/frames-linux" </dev/null || return 1
  wineRun 300 "$windowsHost" render "$(windowsPath "$windowsPlugin")" "${clipArguments[@]}" \
    --out "$(windowsPath "$work/frames-windows")" || return 1
  # The Windows frames are read by libpng here, which also checks the
  # Windows build's own PNG writer.
  "$linuxHost" compare "$work/frames-linux" "$work/frames-windows" --tolerance "$frameTolerance" </dev/null |
    tee "$work/compare.txt" || return 1
  # The clip must move, or equal frames would prove little.
  if "$linuxHost" compare "$work/frames-linux/frame_0001.png" "$work/frames-linux/frame_0008.png" \
    --tolerance "$frameTolerance" </dev/null >/dev/null; then
    say "the first and the last frame of the clip are the same: the clip shows nothing moving"
    return 1
  fi
}

# PNG frames with alpha as input: three frames of the Linux render at the
# clip's size, the last one made unreadable for the refusal.
pngInputArguments=(--frames 3 --fps 24 --no-mp4 --quiet)

checkPngInput() {
  local input="$work/png-input" broken="$work/png-input-broken" status=0
  "$linuxHost" render "$linuxPlugin" "${clipArguments[@]}" --frames 3 --out "$input" </dev/null || return 1
  "$linuxHost" render "$linuxPlugin" --input "$input" "${pngInputArguments[@]}" --out "$work/from-png-linux" \
    </dev/null || return 1
  wineRun 300 "$windowsHost" render "$(windowsPath "$windowsPlugin")" --input "$(windowsPath "$input")" \
    "${pngInputArguments[@]}" --out "$(windowsPath "$work/from-png-windows")" || return 1
  "$linuxHost" compare "$work/from-png-linux" "$work/from-png-windows" --tolerance "$frameTolerance" </dev/null ||
    return 1

  cp -r "$input" "$broken"
  printf 'not a picture\n' >"$broken/frame_0003.png"
  wineRun 120 "$windowsHost" render "$(windowsPath "$windowsPlugin")" --input "$(windowsPath "$broken")" \
    "${pngInputArguments[@]}" --out "$(windowsPath "$work/from-broken")" 2>"$work/broken.txt" >/dev/null || status=$?
  sed 's/^/  /' "$work/broken.txt"
  if ((status != 1)) || ! grep -qF 'frame_0003.png' "$work/broken.txt"; then
    say "expected exit code 1 and a message naming frame_0003.png, got exit code $status"
    return 1
  fi
}

checkLifecycle() {
  wineRun 300 "$windowsHost" lifecycle "$(windowsPath "$windowsPlugin")" --cycles 3 --frames 4 --size 128x72
}

# expectRefusal FILE TEXT: info on FILE exits with 1 and says TEXT.
expectRefusal() {
  local status=0
  wineRun 60 "$windowsHost" info "$(windowsPath "$1")" 2>"$work/refusal.txt" >/dev/null || status=$?
  sed 's/^/  /' "$work/refusal.txt"
  if ((status != 1)) || ! grep -qF -- "$2" "$work/refusal.txt"; then
    say "expected exit code 1 and '$2', got exit code $status"
    return 1
  fi
}

checkRefusals() {
  printf 'not a library\n' >"$work/not-a-library.dll"
  expectRefusal "$work/not-a-library.dll" "cannot load plug-in" &&
    expectRefusal "$windowsHost" "does not export plugMain"
}

# expectGuarded FAULT TEXT [SECONDS]: render with the misbehaving fixture
# told to fail with FAULT, under a time limit of SECONDS (default 3), exits
# with 1 and says TEXT.
expectGuarded() {
  local status=0
  FX_FIXTURE_FAULT="$1" wineRun 120 "$windowsHost" render "$(windowsPath "$work/misbehaving.dll")" --size 16x9 \
    --frames 1 --format png --out "$(windowsPath "$work/guarded")" --timeout "${3:-3}" >/dev/null 2>"$work/guard.txt" ||
    status=$?
  sed 's/^/  /' "$work/guard.txt"
  if ((status != 1)) || ! grep -qF -- "$2" "$work/guard.txt"; then
    say "expected exit code 1 and '$2', got exit code $status"
    return 1
  fi
}

checkGuard() {
  x86_64-w64-mingw32-g++-posix -std=c++17 -O1 -shared -static -I"$repoRoot" \
    tests/tools/fixtures/fixture_misbehaving.cpp -o "$work/misbehaving.dll" || return 1
  expectGuarded crash:17 "crashed in request 17 (PROCESS_OPENGL): exception 0xC0000005 (access violation)" &&
    expectGuarded hang:17 "request 17 (PROCESS_OPENGL) did not finish within 3 s: the plug-in hangs there, idle" &&
    expectGuarded spin:17 "request 17 (PROCESS_OPENGL) was still computing after 3 s, 10 times the limit of 0.3 s" 0.3 &&
    expectGuarded exit:17 "the plug-in ended the process in request 17 (PROCESS_OPENGL) (it called exit)" &&
    expectGuarded abort:17 "the plug-in crashed in request 17 (PROCESS_OPENGL): abort() (SIGABRT)"
}

# fxhost.exe validate gives each check a process of its own, as on Linux: a
# plug-in that crashes in its second frame fails the checks that draw two
# frames, with the request and the frame named, and the run goes on to a
# check that passes. (checkGuard built the fixture.)
checkValidate() {
  local status=0
  FX_FIXTURE_FAULT=crash:17@2 wineRun 120 "$windowsHost" validate "$(windowsPath "$work/misbehaving.dll")" \
    --only info,gl-state,output-premultiplied --seed 1 >"$work/validate.txt" 2>/dev/null || status=$?
  sed 's/^/  /' "$work/validate.txt"
  ((status == 1)) &&
    grep -qF 'FAIL  gl-state' "$work/validate.txt" &&
    grep -qF 'the plug-in crashed in request 17 (PROCESS_OPENGL): exception 0xC0000005 (access violation), frame 2 at 160x90' \
      "$work/validate.txt" &&
    grep -qF 'pass  info' "$work/validate.txt" &&
    grep -qF 'summary: 1 passed, 2 failed, 22 skipped' "$work/validate.txt"
}

# Our DLLs (the product's and the examples') through fxhost.exe validate in a
# WGL context at strictness 10, at small sizes for llvmpipe under Wine. Not
# lifecycle-memory: under Wine the GL driver is the Linux llvmpipe, whose
# freed heap pages the Windows side cannot hand back, so the working set
# counts them (20 to 36 MB over 12 instances); the same code is judged on
# Linux (scripts/validate-plugins.sh), where the check trims that heap.
checkValidatePlugins() {
  local dll status=0
  for dll in "$windowsPlugin" "$windowsBuild"/examples/*/Vyr*.dll; do
    if wineRun 500 "$windowsHost" validate "$(windowsPath "$dll")" --strictness 10 --seed 1 --size 64x36 \
      --max-size 320x180 --skip lifecycle-memory >"$work/validate-plugin.txt" 2>/dev/null; then
      printf '  %s: %s\n' "$(basename "$dll")" "$(grep '^summary' "$work/validate-plugin.txt")"
    else
      printf '  %s:\n' "$(basename "$dll")"
      sed 's/^/    /' "$work/validate-plugin.txt"
      status=1
    fi
  done
  return "$status"
}

# The documents folder the shell reports, moved to a path with a non-ASCII
# letter; frames for more than the log's 5-second window.
checkPerfLog() {
  local documents="$work/Dökumente"
  mkdir -p "$documents/VyrFX"
  : >"$documents/VyrFX/perf_on"
  LC_ALL=C.UTF-8 wineRun 60 reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders' \
    /v Personal /t REG_EXPAND_SZ /d "$(windowsPath "$documents")" /f >/dev/null || return 1
  local started=$SECONDS
  # The log writes its first line once one instance has lived 5 s, so one
  # run must last longer than that: 300 frames take 15 s or more here, since
  # the analysis alone costs tens of milliseconds a frame on llvmpipe.
  until [[ -s "$documents/VyrFX/perf.log" ]] || ((SECONDS - started > 120)); do
    LC_ALL=C.UTF-8 wineRun 300 "$windowsHost" bench "$(windowsPath "$windowsPlugin")" --sizes 64x36 --frames 300 \
      --warmup 0 >/dev/null 2>&1 || return 1
  done
  if [[ ! -s "$documents/VyrFX/perf.log" ]]; then
    say "no perf.log in $documents/VyrFX"
    return 1
  fi
  sed 's/^/  /' "$documents/VyrFX/perf.log"
  grep -qE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9:]{8}  Vyr Vexlorimar       64x36    scale 100% +[0-9.]+ fps  gpu +-?[0-9.]+ ms' \
    "$documents/VyrFX/perf.log"
}

start=$SECONDS
wineSessionStart
runCheck "info under Wine equals info on Linux" checkInfo
runCheck "Wine frames match Linux frames within $frameTolerance" checkRender
runCheck "PNG folders as input: the same frames as on Linux, a broken file refused" checkPngInput
runCheck "instance cycles and two instances in one WGL context" checkLifecycle
runCheck "files that are no plug-in are refused" checkRefusals
runCheck "a plug-in that crashes, hangs, loops, exits or aborts in a request is reported by name" checkGuard
runCheck "validate: a check that crashes fails alone, the run goes on" checkValidate
runCheck "validate: our DLLs at strictness 10 in a WGL context" checkValidatePlugins
runCheck "perf.log in the Wine user's documents folder at a non-ASCII path" checkPerfLog

if ! wineSessionStop; then
  failures+=("Wine processes left running")
fi
say "Wine session stopped, nothing left running; $((SECONDS - start)) s in all"

if ((${#failures[@]})); then
  say "${#failures[@]} check(s) failed:"
  printf '  %s\n' "${failures[@]}"
  exit 1
fi
say "all Wine checks passed"

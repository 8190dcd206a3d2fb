# shellcheck shell=bash
# A throwaway Windows under Wine for running our Windows programs on a
# headless Linux machine. Source it, don't run it.
#
#   wineSessionStart      starts Xvfb on a free display, makes a fresh
#                         WINEPREFIX in a temporary folder, starts that
#                         prefix's wineserver and creates the prefix;
#                         installs an EXIT trap that stops everything
#   wineRun SECONDS EXE [ARG...]
#                         runs a 64-bit Windows program with no standard
#                         input and a time limit; its stdout comes back with
#                         Windows line ends turned into Unix ones
#   windowsPath PATH      Z:\... for a Linux path (Wine maps Z: to /)
#   wineSessionStop       stops the wineserver, every Wine process of the
#                         prefix and Xvfb, by process id, and removes the
#                         prefix; safe to call twice
#
# Wine draws OpenGL through the X display's GLX, and Xvfb's GLX is Mesa's
# llvmpipe, so no GPU is needed. Only 64-bit Wine is used (Debian's wine64);
# the 32-bit half of a prefix is not needed for 64-bit programs.

wineLoader=""
wineServerBinary=""
xvfbPid=""
wineServerPid=""
wineSessionFolder=""
wineCallerTmpdir=""

_wineSay() { printf '[wine] %s\n' "$*" >&2; }

# Debian puts the 64-bit loader outside PATH (the `wine` wrapper prefers a
# 32-bit one, which we do not install).
_wineFindTools() {
  local candidate
  for candidate in "${FX_WINE64:-}" "$(command -v wine64 || true)" /usr/lib/wine/wine64 /usr/lib/wine64/wine64; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then
      wineLoader="$candidate"
      break
    fi
  done
  for candidate in "$(dirname "${wineLoader:-/nonexistent}")/wineserver64" "$(dirname "${wineLoader:-/nonexistent}")/wineserver" \
    "$(command -v wineserver || true)"; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then
      wineServerBinary="$candidate"
      break
    fi
  done
  local missing=()
  [[ -n "$wineLoader" ]] || missing+=("wine64 (packages wine, wine64)")
  [[ -n "$wineServerBinary" ]] || missing+=("wineserver (package wine64)")
  command -v Xvfb >/dev/null || missing+=("Xvfb (package xvfb)")
  if ((${#missing[@]})); then
    _wineSay "not installed: ${missing[*]}; run scripts/setup-debian.sh"
    return 1
  fi
}

# Xvfb picks a free display itself and writes its number to -displayfd once
# it accepts connections, so there is no guessing and no race with other X
# servers on the machine.
_wineStartXvfb() {
  local numberFile="$wineSessionFolder/display" log="$wineSessionFolder/xvfb.log"
  Xvfb -displayfd 3 -screen 0 1024x768x24 +extension GLX -nolisten tcp -noreset \
    3>"$numberFile" >"$log" 2>&1 </dev/null &
  xvfbPid=$!
  local waited
  for ((waited = 0; waited < 100; ++waited)); do
    if [[ -s "$numberFile" ]] && grep -qE '^[0-9]+$' "$numberFile"; then
      DISPLAY=":$(<"$numberFile")"
      export DISPLAY
      _wineSay "Xvfb (pid $xvfbPid) on display $DISPLAY"
      return 0
    fi
    if ! kill -0 "$xvfbPid" 2>/dev/null; then
      _wineSay "Xvfb exited at start; its log:"
      sed 's/^/  /' "$log" >&2
      xvfbPid=""
      return 1
    fi
    sleep 0.1
  done
  _wineSay "Xvfb gave no display number within 10 s; its log:"
  sed 's/^/  /' "$log" >&2
  return 1
}

wineSessionStart() {
  _wineFindTools || return 1
  wineSessionFolder="$(mktemp -d "${TMPDIR:-/tmp}/fx-wine.XXXXXX")"
  trap _wineOnExit EXIT
  # A signal ends the script through its EXIT trap, so the cleanup runs.
  trap 'exit 130' INT
  trap 'exit 143' TERM
  trap 'exit 129' HUP

  _wineStartXvfb || return 1

  export WINEPREFIX="$wineSessionFolder/prefix"
  export WINEARCH=win64
  # Only what matters reaches the log: errors, and why a DLL failed to load.
  export WINEDEBUG="${FX_WINEDEBUG:--all,err+module}"
  # No .NET or HTML engine (the first start would offer to download them),
  # and no menu entries and file associations in the user's home.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # Wine keeps its server socket folder under TMPDIR: inside the session
  # folder it goes away with the rest.
  wineCallerTmpdir="${TMPDIR-unset}"
  export TMPDIR="$wineSessionFolder/tmp"
  mkdir -p "$WINEPREFIX" "$TMPDIR"

  # Our own server, started here so its process id is known; persistent, so
  # it stays up between programs instead of restarting for each.
  "$wineServerBinary" --foreground --persistent >"$wineSessionFolder/wineserver.log" 2>&1 </dev/null &
  wineServerPid=$!
  # A program started before the server listens would start a server of its
  # own, one whose process id we would not know.
  local waited
  for ((waited = 0; waited < 100; ++waited)); do
    [[ -n "$(find "$TMPDIR" -type s -name socket -print -quit 2>/dev/null)" ]] && break
    if ! kill -0 "$wineServerPid" 2>/dev/null; then
      _wineSay "wineserver exited at start; its log:"
      sed 's/^/  /' "$wineSessionFolder/wineserver.log" >&2
      wineServerPid=""
      return 1
    fi
    sleep 0.1
  done
  _wineSay "wineserver (pid $wineServerPid), prefix $WINEPREFIX"

  # The first start creates the prefix (registry, system folders); that is
  # most of a session's time. Its chatter goes to a log, shown on failure.
  # Once in a while wineboot ends at once with a failure and says nothing;
  # a second start in the same prefix finishes the job, so it gets three.
  local start=$SECONDS attempt status
  for ((attempt = 1; attempt <= 3; ++attempt)); do
    status=0
    timeout 180 "$wineLoader" wineboot --init </dev/null >"$wineSessionFolder/wineboot.log" 2>&1 || status=$?
    ((status == 0)) && break
    _wineSay "creating the Wine prefix failed (attempt $attempt, exit status $status); wineboot said:"
    sed 's/^/  /' "$wineSessionFolder/wineboot.log" >&2
    ((status == 124)) && return 1
    sleep 2
  done
  ((status == 0)) || return 1
  _wineSay "prefix ready in $((SECONDS - start)) s"
}

windowsPath() {
  local path
  path="$(realpath -m -- "$1")"
  printf 'Z:%s' "${path//\//\\}"
}

wineRun() {
  local seconds="$1"
  shift
  local output="$wineSessionFolder/stdout" errors="$wineSessionFolder/stderr" status=0
  timeout --kill-after=10 "$seconds" "$wineLoader" "$@" </dev/null >"$output" 2>"$errors" || status=$?
  tr -d '\r' <"$output"
  tr -d '\r' <"$errors" >&2
  if ((status == 124 || status == 137)); then
    _wineSay "$(basename "$1") did not finish within $seconds s"
  fi
  return "$status"
}

# Process ids of everything still running in our prefix: Wine hands the
# environment on to every process it starts, wineserver and services included.
_winePrefixProcesses() {
  [[ -n "${WINEPREFIX:-}" ]] || return 0
  local entry variable variables
  for entry in /proc/[0-9]*/environ; do
    # Builtins only: a helper process started now would carry WINEPREFIX too.
    mapfile -t -d '' variables 2>/dev/null <"$entry" || continue
    for variable in "${variables[@]}"; do
      if [[ "$variable" == "WINEPREFIX=$WINEPREFIX" ]]; then
        entry="${entry#/proc/}"
        echo "${entry%/environ}"
        break
      fi
    done
  done
}

_wineStopPid() {
  local pid="$1" waited
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  for ((waited = 0; waited < 50; ++waited)); do
    kill -0 "$pid" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
}

# The EXIT trap: a cleanup that fails (a Wine process that would not stop)
# fails the script too.
_wineOnExit() {
  local status=$?
  ((status == 0)) || _wineSay "ending with exit status $status: stopping Wine and Xvfb"
  wineSessionStop || status=1
  exit "$status"
}

wineSessionStop() {
  local status=0
  trap - EXIT INT TERM HUP
  if [[ -n "$wineServerPid" ]]; then
    # Asks the server to end every process of the prefix, then itself.
    timeout 20 "$wineServerBinary" --kill >/dev/null 2>&1 || true
    _wineStopPid "$wineServerPid"
    wait "$wineServerPid" 2>/dev/null || true
    wineServerPid=""
  fi
  local pid
  for pid in $(_winePrefixProcesses); do
    _wineSay "stopping leftover Wine process $pid"
    _wineStopPid "$pid"
  done
  if [[ -n "$xvfbPid" ]]; then
    _wineStopPid "$xvfbPid"
    wait "$xvfbPid" 2>/dev/null || true
    xvfbPid=""
  fi
  if [[ -n "$(_winePrefixProcesses)" ]]; then
    _wineSay "Wine processes survived the cleanup; the prefix is kept at $WINEPREFIX"
    status=1
  elif [[ -n "$wineSessionFolder" ]]; then
    rm -rf -- "$wineSessionFolder"
    wineSessionFolder=""
  fi
  case "$wineCallerTmpdir" in
    "") ;;
    unset) unset TMPDIR ;;
    *) export TMPDIR="$wineCallerTmpdir" ;;
  esac
  wineCallerTmpdir=""
  return "$status"
}

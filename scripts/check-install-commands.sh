#!/usr/bin/env bash
# Runs every command of the archives' INSTALL.txt as written, where a user
# runs it: in the folder unpacked from the archive. The commands are read
# from the texts themselves: lines that start (after spaces) with "$ " in
# the Linux text run in bash, with "> " in the Windows text in cmd under
# Wine. Each must exit 0; a text without commands is a failure too, so a
# change of the marker cannot make this pass by running nothing. HOME is a
# scratch folder, so a command that copies into ~ stays in it.
#
# Usage: scripts/check-install-commands.sh [DIST]   (default: dist)
# Exits 1 on any failure, 2 on bad usage.
set -euo pipefail
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=scripts/wine-session.sh
. "$repoRoot/scripts/wine-session.sh"

dist="$(realpath -m -- "${1:-$repoRoot/dist}")"
say() { printf '[check-install-commands] %s\n' "$*"; }
linuxArchive="$(find "$dist" -maxdepth 1 -name 'VyrVexlorimar-*-linux-x86_64.tar.gz' | head -n1)"
windowsArchive="$(find "$dist" -maxdepth 1 -name 'VyrVexlorimar-*-windows-x64.zip' | head -n1)"
if [[ -z "$linuxArchive" || -z "$windowsArchive" ]]; then
  say "no release archives in $dist (scripts/package.sh makes them)" >&2
  exit 2
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/fx-install-commands.XXXXXX")"
# Stops Wine (a Wine process that would not stop fails the script, as in
# wine-session.sh) and removes the unpacked archives.
cleanUp() {
  local status=$?
  wineSessionStop || status=1
  rm -rf -- "$work"
  exit "$status"
}
trap cleanUp EXIT
failures=0
fail() {
  say "FAIL: $*"
  failures=$((failures + 1))
}

# commandsOf TEXT MARKER: the commands of the lines marked so, one a line.
commandsOf() { sed -n "s/^[[:space:]]*$2 //p" "$1" | tr -d '\r'; }

mkdir -p "$work/linux" "$work/windows" "$work/home"
tar -xzf "$linuxArchive" -C "$work/linux"
unzip -q "$windowsArchive" -d "$work/windows"
linuxFolder="$(find "$work/linux" -mindepth 1 -maxdepth 1 -type d)"
windowsFolder="$(find "$work/windows" -mindepth 1 -maxdepth 1 -type d)"

mapfile -t linuxCommands < <(commandsOf "$linuxFolder/INSTALL.txt" '\$')
((${#linuxCommands[@]})) || fail "$(basename "$linuxFolder")/INSTALL.txt has no commands (lines starting with '\$ ')"
for command in "${linuxCommands[@]}"; do
  say "linux\$ $command"
  if ! (cd "$linuxFolder" && HOME="$work/home" bash -c "$command" </dev/null >"$work/out" 2>&1); then
    fail "as written in the Linux INSTALL.txt, this fails: $command"
    sed 's/^/    /' "$work/out"
  fi
done

mapfile -t windowsCommands < <(commandsOf "$windowsFolder/INSTALL.txt" '>')
((${#windowsCommands[@]})) || fail "$(basename "$windowsFolder")/INSTALL.txt has no commands (lines starting with '> ')"
if ((${#windowsCommands[@]})); then
  wineSessionStart
  # The session put its own exit trap in place of ours; ours stops it too.
  trap cleanUp EXIT
  for command in "${windowsCommands[@]}"; do
    say "windows> $command"
    # A batch file hands cmd the line exactly as written; as an argument of
    # wine its quotes would come out escaped.
    printf '@echo off\r\n%s\r\nexit /b %%errorlevel%%\r\n' "$command" >"$work/command.cmd"
    status=0
    (cd "$windowsFolder" && wineRun 600 cmd /c "$(windowsPath "$work/command.cmd")" >"$work/out" 2>&1) || status=$?
    # Once in a while Wine fails to start a program and says nothing; each
    # of these commands prints something when it runs, so a failure without
    # a word gets one more start.
    if ((status != 0)) && [[ ! -s "$work/out" ]]; then
      say "  no output at all (exit status $status): Wine did not start it; once more"
      status=0
      (cd "$windowsFolder" && wineRun 600 cmd /c "$(windowsPath "$work/command.cmd")" >"$work/out" 2>&1) || status=$?
    fi
    if ((status != 0)); then
      fail "as written in the Windows INSTALL.txt, this fails under Wine (exit status $status): $command"
      sed 's/^/    /' "$work/out"
    fi
  done
fi

if ((failures)); then
  say "$failures problem(s)"
  exit 1
fi
say "OK: ${#linuxCommands[@]} Linux and ${#windowsCommands[@]} Windows commands ran as written"

#!/usr/bin/env bash
# Checks that a Windows plug-in DLL is fit to drop into a host's plug-in folder:
#  - a 64-bit PE DLL;
#  - its export table names exactly the plug-in entry points, nothing more;
#  - it imports only DLLs every Windows installation has, so it never fails
#    to load for want of a compiler runtime (libstdc++, libgcc, winpthread)
#    or a GL loader DLL.
#
# Usage: scripts/check-dll.sh DLL [EXPORT...]   (default exports: plugMain SetLogCallback)
# Prints what it found; exits 1 on any violation, 2 on bad usage.
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 DLL [EXPORT...]" >&2
  exit 2
fi
dll="$1"
shift
expectedExports=("$@")
((${#expectedExports[@]})) || expectedExports=(plugMain SetLogCallback)

# Lower-case names or shell patterns of DLLs that ship with Windows itself.
systemDlls=(
  kernel32.dll user32.dll gdi32.dll opengl32.dll advapi32.dll shell32.dll
  ole32.dll oleaut32.dll shlwapi.dll comdlg32.dll comctl32.dll version.dll
  winmm.dll ws2_32.dll bcrypt.dll ntdll.dll dwmapi.dll imm32.dll
  msvcrt.dll ucrtbase.dll 'api-ms-win-crt-*.dll' 'api-ms-win-core-*.dll'
)

objdump=x86_64-w64-mingw32-objdump
if ! command -v "$objdump" >/dev/null; then
  echo "check-dll: $objdump not found (install binutils-mingw-w64-x86-64)" >&2
  exit 2
fi
if [[ ! -f "$dll" ]]; then
  echo "check-dll: no such file: $dll" >&2
  exit 2
fi

if ! headers="$("$objdump" -p "$dll" 2>&1)"; then
  echo "check-dll: $objdump cannot read $dll:" >&2
  echo "$headers" >&2
  exit 1
fi

failures=0
fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
}

isSystemDll() {
  local name pattern
  name="$(tr '[:upper:]' '[:lower:]' <<<"$1")"
  for pattern in "${systemDlls[@]}"; do
    # shellcheck disable=SC2053 # the right side is a pattern on purpose
    [[ "$name" == $pattern ]] && return 0
  done
  return 1
}

echo "check-dll: $dll"

format="$(sed -n 's/.*file format \(.*\)$/\1/p' <<<"$headers" | head -n1)"
echo "  format: ${format:-unknown}"
[[ "$format" == "pei-x86-64" ]] || fail "not a 64-bit x86-64 PE image"
# The line after "Characteristics 0x..." lists the flag names, one a line.
if ! sed -n '/^Characteristics/,/^$/p' <<<"$headers" | grep -q 'DLL'; then
  fail "not flagged as a DLL"
fi

mapfile -t exports < <(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\([^[:space:]]*\).*/\1/p')
echo "  exports (${#exports[@]}): ${exports[*]:-none}"
for name in "${expectedExports[@]}"; do
  printf '%s\n' "${exports[@]}" | grep -qxF -- "$name" || fail "export '$name' is missing"
done
for name in "${exports[@]}"; do
  printf '%s\n' "${expectedExports[@]}" | grep -qxF -- "$name" || fail "unexpected export '$name'"
done

mapfile -t imports < <(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$headers")
echo "  imports (${#imports[@]}): ${imports[*]:-none}"
for name in "${imports[@]}"; do
  isSystemDll "$name" || fail "imports '$name', which is not part of Windows"
done

if ((failures)); then
  echo "check-dll: $failures problem(s) in $dll"
  exit 1
fi
echo "check-dll: OK"

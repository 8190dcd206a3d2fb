#!/usr/bin/env bash
# Checks that a Linux plug-in .so exports exactly the plug-in entry points.
# Anything else in its dynamic symbol table (template instantiations, GNU
# unique symbols that stop dlclose from unloading it) can clash with the
# host's own copies of the same code.
#
# Usage: scripts/check-so.sh SO [EXPORT...]   (default exports: plugMain SetLogCallback)
# Prints what it found; exits 1 on any violation, 2 on bad usage.
set -euo pipefail

if (($# < 1)); then
  echo "usage: $0 SO [EXPORT...]" >&2
  exit 2
fi
so="$1"
shift
expectedExports=("$@")
((${#expectedExports[@]})) || expectedExports=(plugMain SetLogCallback)

if [[ ! -f "$so" ]]; then
  echo "check-so: no such file: $so" >&2
  exit 2
fi
if ! symbols="$(nm -D --defined-only "$so" 2>&1)"; then
  echo "check-so: nm cannot read $so:" >&2
  echo "$symbols" >&2
  exit 1
fi

failures=0
fail() {
  echo "  FAIL: $*"
  failures=$((failures + 1))
}

echo "check-so: $so"
# nm prints "ADDRESS TYPE NAME"; version-node entries (type A) are not code.
mapfile -t exports < <(awk '$2 != "A" { print $3 }' <<<"$symbols" | sed 's/@.*//' | sort -u)
echo "  exports (${#exports[@]}): ${exports[*]:-none}"
for name in "${expectedExports[@]}"; do
  printf '%s\n' "${exports[@]}" | grep -qxF -- "$name" || fail "export '$name' is missing"
done
for name in "${exports[@]}"; do
  printf '%s\n' "${expectedExports[@]}" | grep -qxF -- "$name" || fail "unexpected export '$name'"
done

if ((failures)); then
  echo "check-so: $failures problem(s) in $so"
  exit 1
fi
echo "check-so: OK"

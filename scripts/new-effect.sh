#!/usr/bin/env bash
# Starts a new effect: creates examples/<name>/ with the effect's class, a
# GLSL text that passes the input through and tints the figure by one
# parameter (Tint), its registration and its CMakeLists.txt, from the files
# in scripts/effect-template/. The plug-in gets a four-character ID that no
# other plug-in of the tree uses. The build picks the folder up by itself
# (examples/CMakeLists.txt), and so do the example tests.
#
# Usage: scripts/new-effect.sh NAME
#   NAME: letters and digits, starting with a letter, at most 12 characters
#   (the host shows "Vyr NAME", and a host shows at most 16). "Glow" makes
#   examples/glow/ with the class TESK_Glow, glow.glsl and the plug-in VyrGlow.
# A NAME that is taken, not a valid identifier, or whose lower-case form is a
# C++ keyword or a macro of the system headers on Linux or Windows (environ,
# near, errno...) is refused (exit 1) and nothing is written; the folder
# appears whole or not at all.
set -euo pipefail

say() { printf 'new-effect: %s\n' "$*"; }
refuse() {
  say "$*" >&2
  exit 1
}

if (($# != 1)); then
  echo "usage: $0 NAME   (e.g. $0 Glow)" >&2
  exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
template="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/effect-template"
[[ -d "$root/examples" ]] || refuse "no examples/ folder in $root"

name="${1^}"
folder="${1,,}"
class="TESK_$name"
target="Vyr$name"
pluginName="Vyr $name"

# The lower-case name becomes a C++ name (glsl::<folder>), so it must not be
# a C++ keyword or a macro of the standard library.
reservedWords=(
  alignas alignof and asm auto bitand bitor bool break case catch char class compl concept const consteval
  constexpr constinit continue decltype default delete "do" double else enum explicit export extern false
  float for friend goto if inline int long mutable namespace new noexcept not nullptr operator or private
  protected public register requires return short signed sizeof static struct switch template this throw
  true try typedef typeid typename union unsigned using virtual void volatile while xor
  assert errno stdin stdout stderr
)
# Object-like macros of the system headers a plug-in sees, on Linux and in
# mingw-w64's Windows headers, in case the compilers below are not at hand.
knownMacros=(
  environ errno stdin stdout stderr near far interface small hyper pascal cdecl far16 timezone daylight tzname
  linux unix i386 major minor min max
)

# What the system headers make of WORD, as COMPILER's preprocessor sees it
# after INCLUDES; nothing when that compiler or its headers are missing.
preprocessed() {
  local compiler="$1" includes="$2" word="$3"
  command -v "$compiler" >/dev/null 2>&1 || return 0
  { printf '#include <%s>\n' $includes; printf 'fxNameProbe %s\n' "$word"; } |
    "$compiler" -std=c++17 -E -P -x c++ - 2>/dev/null | tail -n1 || true
}
linuxHeaders="cstdlib cstdio cerrno ctime cmath string vector memory GL/glew.h EGL/egl.h"
windowsHeaders="cstdlib cstdio cerrno ctime cmath string vector memory windows.h"

if [[ ! "$1" =~ ^[A-Za-z][A-Za-z0-9]*$ ]]; then
  refuse "'$1' is not a valid effect name: use letters and digits only, starting with a letter"
fi
if ((${#1} > 12)); then
  refuse "'$1' is too long: at most 12 characters, so that \"$pluginName\" fits the 16 a host shows"
fi
for word in "${reservedWords[@]}"; do
  [[ "$folder" != "$word" ]] || refuse "'$1' is not a valid effect name: '$folder' is a reserved word in C++"
done
for word in "${knownMacros[@]}"; do
  [[ "$folder" != "$word" ]] || refuse "'$1' is not a valid effect name: '$folder' is a macro of the system headers on Windows or Linux"
done
for platform in Linux:g++:linuxHeaders Windows:x86_64-w64-mingw32-g++:windowsHeaders; do
  IFS=: read -r system compiler headers <<<"$platform"
  became="$(preprocessed "$compiler" "${!headers}" "$folder")"
  if [[ -n "$became" && "$became" != "fxNameProbe $folder" ]]; then
    refuse "'$1' is not a valid effect name: '$folder' is a macro of the system headers on $system (it becomes '${became#fxNameProbe }')"
  fi
done

# grep over the files the build reads (not the texts that merely mention a
# name), without build outputs, fetched sources or half-made effects.
# From inside the tree: grep would also skip a tree that itself lies in a
# build folder.
grepBuild() {
  (cd "$root" && grep -rI --include=CMakeLists.txt --include='*.cmake' --include='*.h' --include='*.cpp' \
    --include='*.glsl' --exclude-dir='build*' --exclude-dir=third_party --exclude-dir='.new-effect.*' "$@" .)
}

# Taken: the folder, or any name the new files would bring into the build.
[[ ! -e "$root/examples/$folder" ]] || refuse "'$1' is taken: examples/$folder already exists"
existing="$(find "$root" \( -path "$root/build*" -o -path "$root/third_party" -o -path "$root/.git" \) -prune \
  -o -iname "$folder.glsl" -print -quit)"
if [[ -n "$existing" ]]; then
  refuse "'$1' is taken: ${existing#"$root/"} exists, and glsl::$folder would clash with it"
fi
for word in "$class" "$target" "${name}Shaders.h" "fx_example_$folder"; do
  if grepBuild -qw -- "$word"; then
    refuse "'$1' is taken: the tree already uses the name $word"
  fi
done

# The next free QXnn after the highest one in use, wrapping round at 99.
usedIds="$(grepBuild -ohE '\bID [A-Za-z0-9]{4}\b' | cut -d' ' -f2 | sort -u || true)"
highest="$(grep -oE '^QX[0-9]{2}$' <<<"$usedIds" | cut -c3- | sort -n | tail -n1 || true)"
id=""
for ((step = 1; step <= 100; ++step)); do
  candidate="$(printf 'QX%02d' $(((10#${highest:-0} + step) % 100)))"
  if ! grep -qxF "$candidate" <<<"$usedIds"; then
    id="$candidate"
    break
  fi
done
[[ -n "$id" ]] || refuse "every ID from QX00 to QX99 is in use; give $folder one by hand in its CMakeLists.txt"

# Written beside the tree, then moved into place in one step.
staging="$(mktemp -d "$root/.new-effect.XXXXXX")"
trap 'rm -rf -- "$staging"' EXIT

fill() {
  sed -e "s/@NAME@/$name/g" -e "s/@FOLDER@/$folder/g" -e "s/@CLASS@/$class/g" -e "s/@TARGET@/$target/g" \
    -e "s/@PLUGIN_NAME@/$pluginName/g" -e "s/@ID@/$id/g" "$template/$1" >"$staging/$2"
}
fill CMakeLists.txt.in CMakeLists.txt
fill Effect.h.in "$class.h"
fill Effect.cpp.in "$class.cpp"
fill effect.glsl.in "$folder.glsl"
fill Registration.cpp.in Registration.cpp
chmod 755 "$staging"
if ! mv -T "$staging" "$root/examples/$folder" 2>/dev/null; then
  refuse "could not create examples/$folder (made by someone else meanwhile?); nothing was written"
fi
trap - EXIT

say "made examples/$folder/: the class $class, $folder.glsl, the plug-in $target (\"$pluginName\", ID $id)"
cat <<EOF
Build it and try it:
  cmake --preset linux && cmake --build --preset linux --parallel "\$(nproc)" --target $target fxhost
  build/linux/tools/fxhost/fxhost info build/linux/examples/$folder/$target.so
  build/linux/tools/fxhost/fxhost render build/linux/examples/$folder/$target.so --set Tint=1 --out out/$folder
A frame on every save of $folder.glsl (the development build reads the file itself):
  cmake --build --preset linux --parallel "\$(nproc)" --target $target-dev
  build/linux/tools/fxhost/fxhost watch build/linux/examples/$folder/$target-dev.so --set Tint=1 --out out/$folder.png
EOF

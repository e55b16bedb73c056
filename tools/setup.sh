#!/usr/bin/env bash
# Sets mivo up in one command: installs what is missing (as root, with apt-get;
# otherwise it names the packages and stops), builds mivo, ticksub and the
# compiled C library into build/, installs the playground's emulator (npm) into
# build/node_modules, then builds examples/hello.c with mivo-dos and runs it
# under DOSBox, which prints its greeting.
set -euo pipefail

# The source tree is the one this script is in, also when it is run through a
# symbolic link.
repo="$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
[ "$jobs" -gt 4 ] && jobs=4

# command:package for everything the build and mivo-dos need.
needed=(cmake:cmake g++:g++ make:make python3:python3 nasm:nasm ld:binutils
        ar:binutils objcopy:binutils dosbox:dosbox)

missing=()
for pair in "${needed[@]}"; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || missing+=("${pair#*:}")
done
# Each package once.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | sed '/^$/d' | sort -u)
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing: ${missing[*]}" >&2
    echo "setup: install them (as root: apt-get install -y ${missing[*]}) and run this again" >&2
    exit 1
  fi
  echo "=== installing: ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi

echo "=== building mivo, ticksub and the C library into build/"
cmake -S "$repo" -B "$repo/build"
cmake --build "$repo/build" -j "$jobs" --target mivo ticksub mivolib

# The playground's DOSBox (mivo-dos serve): npm's emulators package, at the version the
# playground is made for, into the build tree. It is GPL-2.0 and served as it is; it is never
# part of the source tree.
# Only the playground needs it: without npm, or when the registry cannot be reached, the rest
# of mivo works all the same and the set-up goes on.
emulators="$(awk '$1 == "emulators" { print $1 "@" $2 }' "$repo/mivodos/playground/npm-packages.txt")"
if ! command -v npm >/dev/null 2>&1; then
  echo "=== no npm: the playground (mivo-dos serve) needs $emulators (apt-get install npm, then run this again)"
elif echo "=== installing $emulators into build/node_modules (the playground's emulator)" &&
     ! npm install --prefix "$repo/build" --save-exact --no-audit --no-fund "$emulators"; then
  echo "=== $emulators could not be installed: mivo-dos serve will say so; the rest works" >&2
fi

echo "=== examples/hello.c, built and run under DOSBox"
cd "$repo/examples"
"$repo/mivodos/mivo-dos" run hello.c
echo "=== ready: $repo/mivodos/mivo-dos run FILE.c (or: cmake --install build --prefix ~/.local)"

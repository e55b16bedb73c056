#!/usr/bin/env bash
# Builds mivo and ticksub into build/ (when needed) and compiles each example
# examples/NAME.c into build/examples/NAME.ASM.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
cmake -S "$repo" -B "$repo/build" >/dev/null
cmake --build "$repo/build" -j 8 --target mivo ticksub

out="$repo/build/examples"
mkdir -p "$out"
cd "$repo/examples"
for source in *.c; do
  name="${source%.c}"
  # With standard output redirected, mivo writes the assembly there.
  "$repo/build/mivo" "$source" >"$out/$name.ASM"
  echo "compiled examples/$source into build/examples/$name.ASM"
done

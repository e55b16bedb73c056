#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on), replays the regression inputs, then fuzzes
# each target for a bounded time from a corpus seeded with the project's own
# C files. Any crash, leak, sanitizer report or time-out fails the run.
#
#   tools/fuzz.sh [seconds per target, default 60] [parallel jobs, default 1] [target...]
#
# Targets: compile (the program on standard input), files (named inputs and
# include files in a scratch directory), ticksub (the filter). Without target
# words all three run. MIVO_FUZZ_CORPUS=DIR keeps the corpora in DIR/TARGET
# (so that a later run goes on from them) instead of a temporary directory.
set -euo pipefail

top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
jobs=${2:-1}
shift $(($# < 2 ? $# : 2))
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(compile files ticksub)
build="$top/build-fuzz"

CC=clang CXX=clang++ cmake -S "$top" -B "$build" -DMIVO_FUZZ=ON -DMIVO_SANITIZE=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j8 --target compile_fuzz files_fuzz ticksub_fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
corpora=$(realpath -m "${MIVO_FUZZ_CORPUS:-$work}")
mkdir -p "$corpora/compile" "$corpora/files" "$corpora/ticksub" "$work/artifacts"
find "$top/tests" "$top/examples" "$top/doslib" -name '*.c' -size -64k \
  -exec cp {} "$corpora/compile/" \; 2>/dev/null || true
cp "$corpora"/compile/*.c "$corpora/files/" 2>/dev/null || true
find "$top/tests/compiler/golden" -name '*.stdin' -size -64k -exec cp {} "$corpora/ticksub/" \; 2>/dev/null || true
printf 'a;b;;\n' >"$corpora/ticksub/seed"
# Files cut at "%%" lines: a.c, b.c, then the include files h0, h1, ...
printf '#include h0\nint a;\n#asm\n mov ax,1\n%%%%\n#endasm\nmain() { a = b; }\n%%%%\nint b;\n#include "h1"\n%%%%\n#ifndef H1\n#define H1 2\n#include <h1>\n#endif\nint c[H1];\n' \
  >"$corpora/files/seed-include"
printf 'int x;\n#include h0\nint y;\n%%%%\n%%%%\n#include h0\nint z;\n' >"$corpora/files/seed-self"

common=(-timeout=10 -rss_limit_mb=2048 -max_len=4096 -artifact_prefix="$work/artifacts/")

# The inputs that once failed must keep passing.
for target in compile files ticksub; do
  regressions=("$top/tests/compiler/fuzz/regressions/$target"/*)
  if [ -e "${regressions[0]}" ]; then
    "$build/${target}_fuzz" "${common[@]}" "${regressions[@]}"
  fi
done

for target in "${targets[@]}"; do
  dict=()
  [ "$target" != ticksub ] && dict=(-dict="$top/tests/compiler/fuzz/mivo.dict")
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  echo "fuzzing $target for ${seconds}s with $jobs job(s)"
  if ! (cd "$work" && "$build/${target}_fuzz" "${common[@]}" "${dict[@]}" "${parallel[@]}" \
    -max_total_time="$seconds" -print_final_stats=1 "$corpora/$target" >"$work/$target.log" 2>&1); then
    tail -n 60 "$work/$target.log" "$work"/fuzz-*.log 2>/dev/null || true
    mkdir -p "$build/artifacts"
    cp "$work"/artifacts/* "$build/artifacts/" 2>/dev/null || true
    ls -l "$build/artifacts"
    echo "fuzzing $target found a failure; the input is kept in $build/artifacts"
    exit 1
  fi
  grep -E '^(stat::|Done|#[0-9]+.*DONE)' "$work/$target.log" | tail -n 8 || true
  for log in "$work"/fuzz-*.log; do [ -e "$log" ] && tail -n 3 "$log"; done
  rm -f "$work"/fuzz-*.log
done
echo "fuzzing found nothing"

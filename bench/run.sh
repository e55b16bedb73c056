#!/usr/bin/env bash
# Benchmark: generates programs of 20k, 200k and 1M lines (bench/generate.py,
# fixed seed), times mivo with and without -no and, when installed, `tcc -c`
# and `bcc -0 -S` on the same file in one hyperfine run per size, and prints
# the medians, the ratios and the peak resident memory of each command.
#
#   bench/run.sh [--mivo PATH] [--baseline PATH] [--sizes "20000 200000"] [--runs N]
#
# --baseline adds a second mivo (for example one built from an older commit)
# to the same paired runs; the run fails when the two write different bytes
# (output, messages or status, with or without -no) for any of the programs.
# Run as root, the script installs hyperfine, tcc, bcc and time with apt-get
# when they are missing.
set -euo pipefail

repo="$(cd "$(dirname "$0")/.." && pwd)"
mivo="$repo/build/mivo"
baseline=""
sizes="20000 200000 1000000"
runs=10
seed=1

usage() {
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
}

while [ $# -gt 0 ]; do
  case "$1" in
    --mivo) mivo="$2"; shift 2 ;;
    --baseline) baseline="$2"; shift 2 ;;
    --sizes) sizes="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run.sh: unknown argument: $1" >&2; usage >&2; exit 2 ;;
  esac
done

install_missing() {
  local missing=()
  command -v hyperfine >/dev/null || missing+=(hyperfine)
  command -v tcc >/dev/null || missing+=(tcc)
  command -v bcc >/dev/null || missing+=(bcc)
  [ -x /usr/bin/time ] || missing+=(time)
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -eq 0 ]; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
  else
    echo "run.sh: missing: ${missing[*]} (run as root to install them)" >&2
  fi
}

install_missing
command -v hyperfine >/dev/null || { echo "run.sh: hyperfine is needed" >&2; exit 1; }
mivo="$(cd "$(dirname "$mivo")" && pwd)/$(basename "$mivo")"
[ -x "$mivo" ] || { echo "run.sh: no mivo at $mivo (build it first)" >&2; exit 1; }
if [ -n "$baseline" ]; then
  baseline="$(cd "$(dirname "$baseline")" && pwd)/$(basename "$baseline")"
  [ -x "$baseline" ] || { echo "run.sh: no mivo at $baseline" >&2; exit 1; }
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for lines in $sizes; do
  dir="$work/$lines"
  python3 "$repo/bench/generate.py" --lines "$lines" --seed "$seed" "$dir"
  cd "$dir"
  names=() commands=()
  add() { names+=("$1"); commands+=("$2"); }
  add mivo "'$mivo' prog.c > prog.asm"
  add "mivo -no" "'$mivo' prog.c -no > prog-no.asm"
  if [ -n "$baseline" ]; then
    add baseline "'$baseline' prog.c > base.asm"
    add "baseline -no" "'$baseline' prog.c -no > base-no.asm"
  fi
  command -v tcc >/dev/null && add "tcc -c" "tcc -DNOASM -w -c prog.c -o prog.o"
  command -v bcc >/dev/null && add "bcc -0 -S" "bcc -0 -S -DNOASM prog.c -o prog.s > /dev/null 2>&1"
  if [ -n "$baseline" ]; then
    # The two must write the same bytes and end with the same status, with
    # and without the optimizer; a run that differs is no measurement.
    for opt in "" -no; do
      rc_a=0 rc_b=0
      "$mivo" prog.c $opt > a.asm 2> a.err || rc_a=$?
      "$baseline" prog.c $opt > b.asm 2> b.err || rc_b=$?
      if ! cmp -s a.asm b.asm || ! cmp -s a.err b.err || [ "$rc_a" != "$rc_b" ]; then
        echo "run.sh: mivo and the baseline differ on $lines lines${opt:+ with $opt}" >&2
        exit 1
      fi
    done
  fi
  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  min_runs=$runs
  [ "$lines" -ge 1000000 ] && min_runs=$(( (runs + 1) / 2 ))
  hyperfine --style basic --warmup 2 --min-runs "$min_runs" --export-json times.json \
    "${args[@]}" > hyperfine.log 2>&1 || { cat hyperfine.log >&2; exit 1; }
  rss=()
  for i in "${!names[@]}"; do
    # exec: the shell sets up the redirections and leaves the process to time,
    # so that its own memory is not counted.
    bash -c "exec /usr/bin/time -f %M -o rss.txt ${commands[$i]}" 2>/dev/null || true
    rss+=("$(tail -1 rss.txt)")
  done
  bytes=$(wc -c < prog.c)
  python3 - "$lines" "$bytes" "${rss[@]}" <<'EOF'
import json, sys
lines, size, rss = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
results = json.load(open("times.json"))["results"]
med = {r["command"]: r["median"] for r in results}
print("== %s lines (%.1f MB of C)" % (lines, size / 1e6))
print("%-14s %10s %9s %9s %10s" % ("command", "median s", "/ mivo", "/ tcc", "peak RSS"))
for r, kb in zip(results, rss):
    name = r["command"]
    vs_tcc = "%9.2f" % (r["median"] / med["tcc -c"]) if "tcc -c" in med else "%9s" % "-"
    print("%-14s %10.4f %9.2f %s %7s KB" % (name, r["median"], r["median"] / med["mivo"],
                                            vs_tcc, kb))
EOF
  cd "$repo"
done

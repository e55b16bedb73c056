#!/usr/bin/env python3
"""Compiles a fixed generated program with mivo, with and without -no, and
compares SHA-256 sums of the standard output, the standard error and the exit
status with the ones recorded in expected.txt.

The generated input's own sum is checked first: when it differs, the generator
changed, not the compiler, and the test says so. Only then may --record write
expected.txt again (from a mivo whose output is known to be right); while the
input is unchanged, --record refuses, because a compiler change that alters
the output is a fault to mend, not a figure to record.
"""

import argparse
import hashlib
import subprocess
import sys
import tempfile
from pathlib import Path

PROG = "checksum_test.py"
HERE = Path(__file__).resolve().parent
GENERATOR = HERE.parent.parent.parent / "bench" / "generate.py"
EXPECTED = HERE / "expected.txt"
SEED = 14
LINES = 20000
RUNS = (("default", []), ("unoptimized", ["-no"]))
TIMEOUT_SECONDS = 300


def sha(data):
    return hashlib.sha256(data).hexdigest()


def measure(mivo, workdir):
    """Returns the lines of expected.txt for the program in workdir."""
    program = workdir / "prog.c"
    lines = ["input %s" % sha(program.read_bytes() + (workdir / "gendefs.h").read_bytes())]
    for label, options in RUNS:
        done = subprocess.run([mivo, "prog.c"] + options, cwd=workdir, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=TIMEOUT_SECONDS)
        lines.append("%s stdout %s %d" % (label, sha(done.stdout), len(done.stdout)))
        lines.append("%s stderr %s %d" % (label, sha(done.stderr), len(done.stderr)))
        lines.append("%s status %d" % (label, done.returncode))
    return lines


def main():
    parser = argparse.ArgumentParser(prog=PROG, description=__doc__.split("\n\n")[0])
    parser.add_argument("--mivo", required=True, help="the mivo program to test")
    parser.add_argument("--record", action="store_true",
                        help="write expected.txt (only when the generated input changed)")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as scratch:
        workdir = Path(scratch)
        made = subprocess.run([sys.executable, str(GENERATOR), "--lines", str(LINES), "--seed",
                               str(SEED), str(workdir)])
        if made.returncode != 0:
            print("%s: the generator failed" % PROG, file=sys.stderr)
            return 1
        try:
            got = measure(str(Path(args.mivo).resolve()), workdir)
        except (OSError, subprocess.SubprocessError) as e:
            print("%s: %s" % (PROG, e), file=sys.stderr)
            return 1
    expected = EXPECTED.read_text().split("\n")[:-1] if EXPECTED.exists() else []
    if args.record:
        if expected and expected[0] == got[0]:
            print("%s: the generated input is unchanged; not recording" % PROG, file=sys.stderr)
            return 1
        EXPECTED.write_text("\n".join(got) + "\n")
        print("recorded %s" % EXPECTED)
        return 0
    if not expected:
        print("%s: %s is missing" % (PROG, EXPECTED), file=sys.stderr)
        return 1
    if expected[0] != got[0]:
        print("%s: the generator writes another program than the recorded one:\n  %s\n  %s"
              % (PROG, expected[0], got[0]), file=sys.stderr)
        return 1
    if expected != got:
        for want, have in zip(expected, got):
            if want != have:
                print("%s: expected %s\n%s:      got %s" % (PROG, want, PROG, have),
                      file=sys.stderr)
        return 1
    print("mivo's output matches the recorded sums (%d-line program, seed %d)" % (LINES, SEED))
    return 0


if __name__ == "__main__":
    sys.exit(main())

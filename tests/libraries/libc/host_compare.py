#!/usr/bin/env python3
"""C library tests against the host's C library.

    tests/libraries/libc/host_compare.py --mivo BIN [--cc CC] [--keep DIR] DIR [FILTER...]

Every NAME.c in DIR is written in the C that both mivo and the host compiler accept (old-style
definitions; the host compiles it with -std=gnu89 -w -DHOST, so `#ifdef HOST` blocks hold what
only the host needs). The host build runs first, with NAME.stdin as its input when there is
one; its output, with CR LF line ends, and its exit status become the expectation of the DOS
build, which tools/run-dos-tests.py then makes with mivo (with and without -no) and runs
under DOSBox. Each run has a fresh current directory of its own, so a test may write files. The values a test prints must therefore be the same with 16-bit and with host
ints. Exit status 0 when all passed, 1 on a failure, 77 when a tool is missing (1 under
CI=true).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
RUNNER = ROOT / "tools" / "run-dos-tests.py"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", required=True)
    ap.add_argument("--cc", help="host C compiler (default: cc or gcc from PATH)")
    ap.add_argument("--keep", help="keep the staged tests in this folder")
    ap.add_argument("dir")
    ap.add_argument("filter", nargs="*")
    opts = ap.parse_args()

    cc = opts.cc or shutil.which("cc") or shutil.which("gcc")
    if cc is None:
        print("host_compare: no host C compiler (cc or gcc)")
        return 1 if os.environ.get("CI") == "true" else 77
    directory = Path(opts.dir).resolve()
    names = sorted(p.stem for p in directory.glob("*.c"))
    if opts.filter:
        names = [n for n in names if any(f in n for f in opts.filter)]
    if not names:
        print("host_compare: no tests found")
        return 1
    stage = Path(opts.keep or tempfile.mkdtemp(prefix="mivo-host-"))
    stage.mkdir(parents=True, exist_ok=True)
    try:
        for name in names:
            source = directory / (name + ".c")
            exe = stage / (name + ".host")
            proc = subprocess.run([cc, "-std=gnu89", "-w", "-DHOST", "-o", str(exe), str(source)],
                                  stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
            if proc.returncode != 0:
                print(f"{source}:1: error: the host compiler refused it:\n"
                      + proc.stdout.decode("latin-1"))
                return 1
            stdin_path = directory / (name + ".stdin")
            stdin = stdin_path.read_bytes() if stdin_path.exists() else b""
            with tempfile.TemporaryDirectory(prefix="mivo-host-run-") as cwd:
                run = subprocess.run([str(exe)], input=stdin, stdout=subprocess.PIPE,
                                     timeout=60, cwd=cwd)
            shutil.copy(source, stage / (name + ".c"))
            if stdin_path.exists():
                shutil.copy(stdin_path, stage / (name + ".stdin"))
            (stage / (name + ".out")).write_bytes(run.stdout.replace(b"\n", b"\r\n"))
            (stage / (name + ".rc")).write_text(f"{run.returncode}\n")
            exe.unlink()
        status = subprocess.run([sys.executable, str(RUNNER), "--mivo", opts.mivo,
                                 str(stage)]).returncode
    finally:
        if opts.keep is None:
            shutil.rmtree(stage, ignore_errors=True)
    if status == 77 and os.environ.get("CI") == "true":
        return 1
    return status


if __name__ == "__main__":
    sys.exit(main())

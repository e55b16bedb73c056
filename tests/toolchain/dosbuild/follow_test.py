#!/usr/bin/env python3
"""mivo-dos follows mivo's listing through every kind of source text.

    follow_test.py --mivo PATH

For each C program of tests/compiler/golden and tests/compiler/exec and for generated programs
(include files, macros, conditionals, comments, #asm blocks, long lines), the compile step of
mivo-dos build is compared with a plain mivo run over the same files:
- the files are followed to their end whenever mivo compiles to the end (status 0);
- every diagnostic mivo shows is placed at a line, none is lost or added;
- without diagnostics, the assembly text written is byte for byte mivo's output.
"""

import argparse
import contextlib
import io
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
sys.path.insert(0, str(ROOT))

from mivodos.compile import compile_c  # noqa: E402
from mivodos.diagnostics import ReportedError  # noqa: E402

SEEDS = (1, 2, 3)


def programs(scratch):
    """(directory, [file names of one mivo run]) of every program to try."""
    for path in sorted((ROOT / "tests" / "compiler" / "golden").rglob("*.c")):
        args = path.with_suffix(".args")
        names = [path.name]
        if args.is_file():
            words = [w for w in args.read_text().split() if w[0] not in "-/"]
            names = [w if "." in w else w + ".C" for w in words]
        if names and all((path.parent / n).is_file() for n in names):
            yield path.parent, names
    exec_dir = ROOT / "tests" / "compiler" / "exec"
    parts = set()
    for srcs in exec_dir.glob("*.srcs"):
        parts.update(srcs.read_text().split())
    for path in sorted(exec_dir.glob("*.c")):
        if path.name in parts:
            continue
        srcs = path.with_suffix(".srcs")
        extra = [s for s in srcs.read_text().split() if s.endswith(".c")] if srcs.is_file() else []
        yield exec_dir, [path.name] + extra
    for seed in SEEDS:
        out = Path(scratch) / f"gen{seed}"
        subprocess.run([sys.executable, str(ROOT / "bench" / "generate.py"), "--lines", "2000",
                        "--seed", str(seed), str(out)], check=True, stdout=subprocess.DEVNULL)
        yield out, ["prog.c"]


def check(mivo, directory, names, scratch):
    """The faults found for one program, as text."""
    plain = subprocess.run([mivo] + names, cwd=directory, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=60)
    shown = len(re.findall(rb"^\*\*\*\* ", plain.stderr, re.M))
    asm = os.path.join(scratch, "out.asm")
    if os.path.exists(asm):
        os.remove(asm)
    err = io.StringIO()
    try:
        with contextlib.redirect_stderr(err):
            program = compile_c(mivo, names, [], asm, cwd=str(directory))
    except ReportedError as e:
        program = e.program
    if program is None:
        return [f"no program: {err.getvalue().strip()}"]
    faults = []
    if plain.returncode == 0 and not program.complete:
        faults.append("the listing was not followed to the end of the files")
    if len(program.diagnostics) != shown:
        faults.append(f"{len(program.diagnostics)} diagnostics placed, mivo showed {shown}")
    if any(index is None for index, _, _ in program.diagnostics):
        faults.append("a diagnostic without a line")
    if shown == 0 and plain.returncode == 0:
        if not os.path.exists(asm):
            faults.append(f"no assembly text written: {err.getvalue().strip()}")
        else:
            with open(asm, "rb") as f:
                if f.read() != plain.stdout:
                    faults.append("the assembly text differs from mivo's output")
    return faults


def main():
    ap = argparse.ArgumentParser(description="mivo-dos follows mivo's listing.")
    ap.add_argument("--mivo", required=True)
    opts = ap.parse_args()
    mivo = os.path.abspath(opts.mivo)
    failed = total = 0
    with tempfile.TemporaryDirectory(prefix="follow-") as scratch:
        for directory, names in programs(scratch):
            total += 1
            faults = check(mivo, directory, names, scratch)
            if faults:
                failed += 1
                print(f"FAIL {directory}: {' '.join(names)}\n  " + "\n  ".join(faults))
    print(f"{total - failed} of {total} programs followed")
    return 1 if failed or total == 0 else 0


if __name__ == "__main__":
    sys.exit(main())

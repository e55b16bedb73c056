#!/usr/bin/env python3
"""The code benchmark: how large and how fast the DOS programs are that mivo-dos builds.

    bench/codebench.py [--mivo PATH] [--jobs N] [--keep DIR] [FILTER...]

The programs: the execution tests (tests/compiler/exec), the examples (examples/, with the
inputs of tests/docs/examples), the C library's test programs (tests/libraries/libc) and the
benchmark's own (bench/programs, with their NAME.args, NAME.stdin and NAME.files).
Each is built as a .COM program three ways, plain, with -no and with -O, and where bcc is
installed also by `bcc -Md` (with bench/bccshim.c for the functions its stdio.h makes
macros). Every build runs in the counting emulator (bench/dosemu.py) and under DOSBox
(mivo-dos run); a mivo build whose two runs differ, in output or status, is an error of the
emulator or of the build, and stops the benchmark. A bcc build counts only where its output
is the plain mivo build's (bcc builds some programs wrongly or not at all).

Printed per program and build: the file size, the size of the program's own code (the C
module's CODE in the link map; for bcc, the module's code by ld86's symbols), the
instructions run in all and those run in the program's own code; then the geometric means of
the ratios, over the programs both builds of a ratio ran right. A program that stops the
emulator (a service it does not provide, more than --limit instructions) is left out, and
said so.
"""

import argparse
import concurrent.futures
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE))
import dosemu  # noqa: E402

MIVO_DOS = ROOT / "mivodos" / "mivo-dos"
BUILDS = ("plain", "-no", "-O")
BCC = "bcc"


class Program:
    def __init__(self, name, sources, folder, args=(), stdin=b"", files=(), options=()):
        self.name = name
        self.sources = sources
        self.folder = folder
        self.args = list(args)
        self.stdin = stdin
        self.files = list(files)
        self.options = list(options)


def read(path, binary=False):
    try:
        return path.read_bytes() if binary else path.read_text(encoding="latin-1")
    except FileNotFoundError:
        return None


def programs_of(folder, src=None):
    """The programs of a test folder as tools/run-dos-tests.py finds them."""
    folder = Path(folder)
    names = sorted(p.stem for p in folder.glob("*.out")) if src else \
        sorted(p.stem for p in folder.glob("*.c"))
    out = []
    parts = set()
    for n in names:
        srcs = read(folder / (n + ".srcs"))
        if srcs:
            parts.update(Path(s).stem for s in srcs.split() if s.endswith(".c"))
    for n in names:
        if n in parts:
            continue
        rc = read(folder / (n + ".rc"))
        if rc is not None and rc.strip() == "124":
            continue  # a program stopped at its time limit: nothing to count
        sources = [str(Path(src or folder) / (n + ".c"))]
        srcs = read(folder / (n + ".srcs"))
        if srcs:
            sources += [str(folder / s) for s in srcs.split()]
        opts = (read(folder / (n + ".opts")) or "").split()
        opts = [o for o in opts if o.startswith("-l")]
        out.append(Program(n, sources, folder, (read(folder / (n + ".args")) or "").split(),
                           read(folder / (n + ".stdin"), True) or b"",
                           (read(folder / (n + ".files")) or "").split(), opts))
    return out


def libc_programs():
    folder = ROOT / "tests" / "libraries" / "libc"
    out = []
    for p in sorted(folder.glob("*.c")):
        stdin = read(folder / (p.stem + ".stdin"), True) or b""
        out.append(Program(p.stem, [str(p)], folder, stdin=stdin))
    return out


def map_code_range(map_path):
    """The C module's code in the link map: [(start, end)] of its CODE sections."""
    ranges = []
    for line in Path(map_path).read_text(encoding="latin-1").splitlines():
        m = re.match(r"^ CODE\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+00_\S+\.o$", line)
        if m:
            start, size = int(m.group(1), 16), int(m.group(2), 16)
            ranges.append((start, start + size))
    return ranges


def bcc_code_range(symbols, module):
    """bcc: the module's code from ld86's symbol list: from its first code symbol to the
    next code symbol of another module."""
    code = []
    for line in symbols.splitlines():
        parts = line.split()
        # __segoff is listed in segment 0 too, but it is a value, not an address in the
        # code (hello's is below 100h, where a .COM program's code begins); taken as one it
        # cut short the module before it
        if len(parts) >= 5 and parts[2] == "0" and parts[4] in ("R", "r") and \
                parts[1] != "__segoff":
            code.append((int(parts[3], 16), parts[0]))
    code.sort()
    mine = [a for a, m in code if m == module]
    if not mine:
        return []
    start = min(mine)
    after = [a for a, m in code if a > max(mine) and m != module]
    return [(start, min(after) if after else max(mine) + 1)]


def run_in(cwd_files, prog, fn):
    with tempfile.TemporaryDirectory(prefix="mivo-bench-") as cwd:
        for name in prog.files:
            shutil.copyfile(prog.folder / name, os.path.join(cwd, name))
        return fn(cwd)


def build_mivo(prog, build, mivo, out_dir):
    """Builds one program one way; (COM path, code ranges) or an error text."""
    folder = out_dir / prog.key
    folder.mkdir(exist_ok=True)
    com = folder / f"{prog.name.upper()[:8]}{build if build != 'plain' else ''}.COM"
    cmd = [sys.executable, str(MIVO_DOS), "build", "--mivo", mivo, "--map", "-o", str(com)]
    if build != "plain":
        cmd.append(build)
    cmd += prog.options + prog.sources
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if proc.returncode != 0:
        return None, f"build failed: {proc.stdout.decode('latin-1')[:500]}"
    return (com, map_code_range(com.with_suffix(".MAP"))), None


def dosbox_run(prog, com, mivo):
    def go(cwd):
        proc = subprocess.run([sys.executable, str(MIVO_DOS), "run", "--mivo", mivo, str(com),
                               "--"] + prog.args, cwd=cwd, input=prog.stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
        return proc.returncode, proc.stdout
    return run_in(None, prog, go)


def emu_run(prog, com, ranges, limit):
    def go(cwd):
        try:
            r = dosemu.run_com(str(com), prog.stdin, prog.args, cwd, ranges, limit)
        except dosemu.Unsupported as err:
            return None, str(err)
        return r, None
    return run_in(None, prog, go)


def dos_text(data):
    return bytes(data)


def measure(prog, mivo, out_dir, limit, use_bcc):
    """All the builds of one program: {build: row or error}."""
    rows = {}
    reference = None
    for build in BUILDS:
        built, err = build_mivo(prog, build, mivo, out_dir)
        if err:
            rows[build] = ("error", err)
            continue
        com, ranges = built
        res, why = emu_run(prog, com, ranges, limit)
        if res is None:
            rows[build] = ("skip", why)
            continue
        status, out = dosbox_run(prog, com, mivo)
        emu_out = dos_text(res.stdout)
        if out != emu_out or status != res.status:
            rows[build] = ("error", f"the emulator and DOSBox differ (status {res.status} and "
                                    f"{status}; output {len(emu_out)} and {len(out)} bytes)")
            continue
        rows[build] = ("ok", os.path.getsize(com), sum(b - a for a, b in ranges), res.total,
                       res.in_ranges)
        if build == "plain":
            reference = out
    if use_bcc and len(prog.sources) == 1 and reference is not None:
        rows["bcc"] = measure_bcc(prog, out_dir, limit, reference)
    return rows


def measure_bcc(prog, out_dir, limit, reference):
    src = Path(prog.sources[0])
    work = out_dir / prog.key / "bcc"
    work.mkdir(exist_ok=True)
    shutil.copyfile(src, work / src.name)
    com = work / (prog.name.upper() + ".COM")
    proc = subprocess.run([BCC, "-Md", "-o", str(com), src.name, str(HERE / "bccshim.c"),
                           "-X-M"], cwd=work, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if proc.returncode != 0 or not com.exists():
        return ("skip", "bcc does not build it")
    ranges = bcc_code_range(proc.stdout.decode("latin-1"), src.stem)
    res, why = emu_run(prog, com, ranges, limit)
    if res is None:
        return ("skip", f"bcc's build: {why}")
    if dos_text(res.stdout) != reference:
        return ("skip", "bcc's build prints something else")
    return ("ok", os.path.getsize(com), sum(b - a for a, b in ranges), res.total, res.in_ranges)


def geomean(values):
    values = [v for v in values if v > 0]
    if not values:
        return float("nan")
    return math.exp(sum(math.log(v) for v in values) / len(values))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", default=str(ROOT / "build" / "mivo"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--limit", type=int, default=50_000_000,
                    help="instructions after which a program is left out")
    ap.add_argument("--keep", help="keep the programs in this folder")
    ap.add_argument("--no-bcc", action="store_true", help="leave bcc out")
    ap.add_argument("filter", nargs="*")
    opts = ap.parse_args()
    mivo = os.path.abspath(opts.mivo)
    if not os.path.exists(mivo):
        sys.stderr.write(f"codebench: no mivo at {mivo} (build it first)\n")
        return 1
    use_bcc = not opts.no_bcc and shutil.which(BCC) is not None
    progs = programs_of(ROOT / "tests" / "compiler" / "exec") + \
        programs_of(ROOT / "tests" / "docs" / "examples", src=ROOT / "examples") + \
        libc_programs() + programs_of(HERE / "programs")
    if opts.filter:
        progs = [p for p in progs if any(f in p.name for f in opts.filter)]
    for i, p in enumerate(progs):
        p.key = f"{i:03d}-{p.name}"
    out_dir = Path(opts.keep or tempfile.mkdtemp(prefix="mivo-codebench-"))
    out_dir.mkdir(parents=True, exist_ok=True)
    try:
        # the compiled libraries brought up to date once, before the parallel builds
        if progs:
            build_mivo(progs[0], "-O", mivo, out_dir)
        with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
            results = list(pool.map(lambda p: measure(p, mivo, out_dir, opts.limit, use_bcc),
                                    progs))
    finally:
        if opts.keep is None:
            shutil.rmtree(out_dir, ignore_errors=True)
    return report(progs, results, use_bcc)


def report(progs, results, use_bcc):
    builds = BUILDS + (("bcc",) if use_bcc else ())
    head = f"{'program':<16}" + "".join(f"{b:>34}" for b in builds)
    sub = f"{'':<16}" + "".join(f"{'file':>7}{'code':>7}{'instr':>11}{'in code':>9}"
                                for _ in builds)
    print(head)
    print(sub)
    errors = 0
    notes = []
    for p, rows in zip(progs, results):
        cells = []
        for b in builds:
            row = rows.get(b)
            if row is None or row[0] != "ok":
                cells.append(f"{'-':>34}")
                if row is not None:
                    notes.append(f"{p.name} {b}: {row[1]}")
                    if row[0] == "error":
                        errors += 1
                continue
            _, size, code, total, inside = row
            cells.append(f"{size:>7}{code:>7}{total:>11}{inside:>9}")
        print(f"{p.name:<16}" + "".join(cells))
    print()
    pairs = [("-no", "plain"), ("-O", "plain")] + ([("-O", "bcc"), ("plain", "bcc")]
                                                   if use_bcc else [])
    print(f"{'geometric mean':<18}{'n':>4}{'file':>8}{'code':>8}{'instr':>8}{'in code':>9}")
    for a, b in pairs:
        both = [r for r in results if r.get(a, ("",))[0] == "ok" and r.get(b, ("",))[0] == "ok"]
        if not both:
            continue
        ratios = [geomean([r[a][k] / r[b][k] for r in both if r[b][k]]) for k in (1, 2, 3, 4)]
        print(f"{a + ' / ' + b:<18}{len(both):>4}" + "".join(f"{x:>8.3f}" for x in ratios[:3])
              + f"{ratios[3]:>9.3f}")
    for n in notes:
        print(f"note: {n}")
    if errors:
        print(f"codebench: {errors} builds ran wrong (see the notes)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

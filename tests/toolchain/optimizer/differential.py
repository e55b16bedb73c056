#!/usr/bin/env python3
"""The differential test of mivo-dos -O: random C programs (progen.py), each built as a .COM
program plain and with -O, both run in the counting emulator bench/dosemu.py; their output and
exit status must be the same. A program that differs is bisected to the rules of the pass
(-O=RULE alone, then -O=-RULE) and reported with its seed.

    differential.py [--mivo BIN] (--seeds A:B | --seconds N [--first A]) [--jobs J]
                    [--keep DIR] [--dosbox-every N] [--rule-counts] [-v]

--seeds A:B runs the seeds A to B-1; --seconds N runs seeds from A (default 1) until N seconds
have passed. With --keep DIR each failing program's source, its assembly (NAME.ASM, NAME-O.ASM)
and both programs are kept in DIR/seed-N. --dosbox-every N runs the programs of every seed
divisible by N under DOSBox too (mivo-dos run), which must give what the emulator gave.
--rule-counts compares nothing and shows how often each rule rewrote the programs. Status 0 when every program agreed, 1 when one did
not (or a build failed), 2 for a usage error."""

import argparse
import multiprocessing
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parents[2]
sys.path.insert(0, str(ROOT))
sys.path.insert(0, str(ROOT / "bench"))
sys.path.insert(0, str(HERE))
import progen  # noqa: E402
try:
    import dosemu  # noqa: E402
except ImportError:
    sys.stderr.write("mivo-dos: the differential test needs python3-unicorn (bench/dosemu.py)\n")
    sys.exit(1)
from mivodos import optimize  # noqa: E402

MIVO_DOS = ROOT / "mivodos" / "mivo-dos"
LIMIT = 50_000_000  # instructions: a generated program runs well under a million
MIVO = None


class BuildFailed(Exception):
    pass


def build(src, out, options, keep=None):
    cmd = [sys.executable, str(MIVO_DOS), "build", "--mivo", MIVO] + options + \
          [src, "-o", out] + (["--keep", keep] if keep else [])
    p = subprocess.run(cmd, capture_output=True, text=True, cwd=os.path.dirname(src))
    if p.returncode != 0:
        raise BuildFailed(" ".join(options or ["plain"]) + ": " +
                          (p.stderr.strip() or p.stdout.strip()).splitlines()[-1][:300])


def run(com):
    """(stdout, status) of a run, or ('refused: ...', None) when the emulator stopped it."""
    try:
        r = dosemu.run_com(com, cwd=os.path.dirname(com), limit=LIMIT)
    except dosemu.Unsupported as err:
        return f"stopped: {err}", None
    return bytes(r.stdout).decode("latin-1"), r.status


def program_file(work, options):
    name = "".join(c if c.isalnum() else "_" for c in "".join(options))[:40]
    return os.path.join(work, f"O{name}.COM")


def outcome(src, work, options):
    """The run of src built with options, or the build's failure as the outcome."""
    com = program_file(work, options)
    try:
        build(src, com, options)
    except BuildFailed as err:
        return f"build failed: {err}", None
    return run(com)


def under_dosbox(com):
    """(stdout, status) of the program run by mivo-dos run under DOSBox."""
    p = subprocess.run([sys.executable, str(MIVO_DOS), "run", "--timeout", "60", com],
                       capture_output=True, cwd=os.path.dirname(com))
    return p.stdout.decode("latin-1"), p.returncode


def bisect(src, work, reference):
    """The rules that make the program differ: those that do alone, else those whose absence
    makes it agree."""
    alone = [r for r in optimize.rule_names()
             if outcome(src, work, [f"-O={r}"]) != reference]
    if alone:
        return "alone: " + ",".join(alone)
    needed = [r for r in optimize.rule_names()
              if outcome(src, work, [f"-O=-{r}"]) == reference]
    return "together, agreeing without: " + (",".join(needed) or "(none)")


def check(seed, keep=None, dosbox=False):
    """One seed: (seed, lines of C, None when it agreed, else a message). With dosbox, both
    programs run under DOSBox too, which must give what the emulator gave."""
    text = progen.program(seed)
    lines = text.count("\n") + 1
    with tempfile.TemporaryDirectory(prefix="mivo-diff-") as work:
        src = os.path.join(work, "prog.c")
        with open(src, "w") as f:
            f.write(text)
        plain = os.path.join(work, "PLAIN.COM")
        try:
            build(src, plain, [])
        except BuildFailed as err:
            return seed, lines, f"the generated program does not build: {err}"
        reference = run(plain)
        if reference[1] is None:
            return seed, lines, f"the generated program does not run: {reference[0]}"
        got = outcome(src, work, ["-O"])
        if got == reference and dosbox:
            for com, emulated in ((plain, reference), (program_file(work, ["-O"]), got)):
                real = under_dosbox(com)
                if real != emulated:
                    return seed, lines, (f"{os.path.basename(com)}: DOSBox and the emulator "
                                         f"differ: {describe(real, emulated)}")
        if got == reference:
            return seed, lines, None
        message = describe(reference, got)
        try:
            message += "; rules " + bisect(src, work, reference)
        except Exception as err:  # the bisection is a help: its fault must not hide the find
            message += f"; bisection failed: {err}"
        if keep:
            dest = os.path.join(keep, f"seed-{seed}")
            shutil.rmtree(dest, ignore_errors=True)
            os.makedirs(dest)
            shutil.copy(src, dest)
            asm_dir = os.path.join(dest, "asm")
            try:
                build(src, os.path.join(dest, "OPT.COM"), ["-O"], keep=asm_dir)
            except BuildFailed:
                pass
            shutil.copy(plain, dest)
            with open(os.path.join(dest, "plain.out"), "w") as f:
                f.write(f"{reference[0]}\nstatus {reference[1]}\n")
            with open(os.path.join(dest, "opt.out"), "w") as f:
                f.write(f"{got[0]}\nstatus {got[1]}\n")
            message += f"; files in {dest}"
        return seed, lines, message


def rule_counts(seed):
    """How often each rule rewrites the program of seed (the C library's functions taken as
    readers of CL, so argc's count is a lower bound)."""
    from mivodos import optrules
    counts = {}

    def counted(name, rule):
        def run_rule(f, ctx):
            done = rule(f, ctx)
            if done:
                counts[name] = counts.get(name, 0) + 1
            return done
        return run_rule

    with tempfile.TemporaryDirectory(prefix="mivo-diff-") as work:
        src = os.path.join(work, "prog.c")
        with open(src, "w") as f:
            f.write(progen.program(seed))
        build(src, os.path.join(work, "PROG.COM"), [], keep=os.path.join(work, "asm"))
        with open(os.path.join(work, "asm", "PROG.ASM"), newline="") as f:
            text = f.read()
    saved = dict(optrules.RULES)
    try:
        for name, rule in saved.items():
            optrules.RULES[name] = counted(name, rule)
        optimize.optimize_text(text)
    finally:
        optrules.RULES.update(saved)
    return counts


def describe(reference, got):
    if got[1] is None:
        return got[0]
    if got[1] != reference[1]:
        return f"exit status {got[1]} with -O, {reference[1]} plain"
    a, b = reference[0].split("\n"), got[0].split("\n")
    for n, (x, y) in enumerate(zip(a, b)):
        if x != y:
            return f"output line {n + 1}: {y!r} with -O, {x!r} plain"
    return f"output of {len(b)} lines with -O, {len(a)} plain"


def seed_range(text):
    a, sep, b = text.partition(":")
    if not sep or not a.isdigit() or not b.isdigit() or int(b) <= int(a):
        raise argparse.ArgumentTypeError(f"--seeds takes A:B with A < B, not {text!r}")
    return int(a), int(b)


def positive(text):
    try:
        v = float(text)
    except ValueError:
        v = 0
    if v <= 0:
        raise argparse.ArgumentTypeError(f"a number above 0, not {text!r}")
    return v


def init(mivo):
    """A worker's start: the compiler; Ctrl-C and SIGTERM are for the parent, which ends the
    workers."""
    global MIVO
    MIVO = mivo
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGTERM, signal.SIG_DFL)


def stop(signum, frame):
    raise KeyboardInterrupt


def main():
    ap = argparse.ArgumentParser(description="Random programs built plain and with mivo-dos -O, "
                                             "run in bench/dosemu.py and compared.")
    ap.add_argument("--mivo", default=str(ROOT / "build" / "mivo"), help="the compiler")
    group = ap.add_mutually_exclusive_group(required=True)
    group.add_argument("--seeds", type=seed_range, metavar="A:B", help="the seeds A to B-1")
    group.add_argument("--seconds", type=positive, metavar="N",
                       help="seeds from --first on until N seconds have passed")
    ap.add_argument("--first", type=int, default=1, metavar="A",
                    help="the first seed of --seconds (default 1)")
    ap.add_argument("--jobs", type=int, default=1, metavar="J", help="programs at a time")
    ap.add_argument("--keep", metavar="DIR", help="keep each failing program in DIR/seed-N")
    ap.add_argument("--dosbox-every", type=int, default=0, metavar="N",
                    help="run the programs of every seed divisible by N under DOSBox as well "
                         "(mivo-dos run), which must agree with the emulator")
    ap.add_argument("--rule-counts", action="store_true",
                    help="compare nothing: count the rewrites of each rule over the programs")
    ap.add_argument("-v", "--verbose", action="store_true", help="a line for each program")
    o = ap.parse_args()
    if o.jobs < 1:
        ap.error("--jobs takes a number of 1 or more")
    if o.dosbox_every < 0:
        ap.error("--dosbox-every takes a number of 0 (none) or more")
    mivo = os.path.abspath(o.mivo)
    if not os.access(mivo, os.X_OK):
        sys.stderr.write(f"mivo-dos: {o.mivo}: no such compiler\n")
        return 1
    if o.keep:
        os.makedirs(o.keep, exist_ok=True)
    keep = os.path.abspath(o.keep) if o.keep else None
    start = time.time()
    deadline = start + o.seconds if o.seconds else None
    seeds = range(*o.seeds) if o.seeds else None
    programs = lines = 0
    failures = []
    compared = []

    def dosbox(seed):
        on = o.dosbox_every > 0 and seed % o.dosbox_every == 0
        if on:
            compared.append(seed)
        return on

    def report(item):
        nonlocal programs, lines
        seed, n, message = item
        programs += 1
        lines += n
        if message:
            failures.append((seed, message))
            print(f"seed {seed}: {message}", flush=True)
        elif o.verbose:
            print(f"seed {seed}: agrees ({n} lines)", flush=True)

    missing = [t for t in ["nasm"] + (["dosbox"] if o.dosbox_every else [])
               if shutil.which(t) is None]
    if missing:
        ci = os.environ.get("CI") == "true"
        sys.stderr.write(f"mivo-dos: the differential test needs {', '.join(missing)}\n")
        return 1 if ci else 77
    global MIVO
    MIVO = mivo
    signal.signal(signal.SIGTERM, stop)
    if o.rule_counts:
        return show_rule_counts(o, seeds if seeds is not None else range(o.first, o.first + 100))
    try:
        with multiprocessing.Pool(o.jobs, initializer=init, initargs=(mivo,)) as pool:
            if seeds is not None:
                for item in pool.imap_unordered(check_one, [(s, keep, dosbox(s)) for s in seeds]):
                    report(item)
            else:
                seed = o.first
                pending = []
                while time.time() < deadline or pending:
                    while time.time() < deadline and len(pending) < 2 * o.jobs:
                        pending.append(pool.apply_async(check_one, ((seed, keep, dosbox(seed)),)))
                        seed += 1
                    pending[0].wait()
                    report(pending.pop(0).get())
    except KeyboardInterrupt:
        sys.stderr.write("mivo-dos: differential test stopped\n")
        return 1
    took = time.time() - start
    print(f"{programs} programs ({lines} lines of C), {len(failures)} differing, "
          f"{took:.0f} s with {o.jobs} jobs; {len(compared)} of them run under DOSBox too")
    print(f"{programs - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


def show_rule_counts(o, seeds):
    total, programs = {}, {}
    try:
        with multiprocessing.Pool(o.jobs, initializer=init, initargs=(MIVO,)) as pool:
            for counts in pool.imap_unordered(rule_counts, seeds):
                for name, n in counts.items():
                    total[name] = total.get(name, 0) + n
                    programs[name] = programs.get(name, 0) + 1
    except BuildFailed as err:
        sys.stderr.write(f"mivo-dos: {err}\n")
        return 1
    except KeyboardInterrupt:
        sys.stderr.write("mivo-dos: differential test stopped\n")
        return 1
    print(f"rewrites of each rule over {len(seeds)} programs (and in how many of them):")
    for name in optimize.rule_names():
        print(f"  {name:10} {total.get(name, 0):7} {programs.get(name, 0):5}")
    return 0


def check_one(args):
    return check(*args)


if __name__ == "__main__":
    sys.exit(main())

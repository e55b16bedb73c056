#!/usr/bin/env python3
"""mivo-dos follows mivo's listing through every kind of source text.

    follow_test.py --mivo PATH
    follow_test.py --mivo PATH --fuzz-seconds N [--jobs J] [--seed S] [--save DIR]

For each C program of tests/compiler/golden and tests/compiler/exec, for generated programs
(include files, macros, conditionals, comments, #asm blocks, long lines) and for generated
programs with awkward bytes put into their comments and string literals (NUL, Ctrl-Z, a lone
CR, bytes from 128 up, tabs and other control codes, lines past mivo's 126 characters, CR LF
line ends), the compile step of mivo-dos build is compared with a plain mivo run over the
same files:
- the files are followed to their end whenever mivo compiles to the end (status 0);
- every diagnostic mivo shows is placed at a line, none is lost or added;
- without diagnostics, the assembly text written is byte for byte mivo's output, and it is
  the listing follower's own (not a second run of mivo's).

A plain run tries a fixed set of seeds. --fuzz-seconds keeps making programs with awkward
bytes from new seeds for that long in J processes, then reports the programs and bytes tried;
each failure is named by its seed (--seed S tries that one program again) and, with --save,
its files are kept in DIR/seed-S.
"""

import argparse
import contextlib
import importlib.util
import io
import multiprocessing
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
sys.path.insert(0, str(ROOT))

from mivodos.compile import compile_c  # noqa: E402
from mivodos.diagnostics import ReportedError  # noqa: E402

SEEDS = (1, 2, 3)
AWKWARD_SEEDS = range(1, 41)  # the programs with awkward bytes of a plain run
AWKWARD_LINES = 300


def load_generator():
    spec = importlib.util.spec_from_file_location("generate", ROOT / "bench" / "generate.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


GENERATE = load_generator()


class Awkward:
    """Puts awkward bytes into the comments and string literals of a C text, and new comments
    full of them between its statements: the bytes mivo reads as blanks (NUL, control codes,
    bytes from 128 up, a lone CR), a Ctrl-Z (which ends the file), and runs long enough to
    carry a line past the 126 characters of one piece, with the awkward byte at the cut. In
    #asm blocks, which mivo copies to its output, it puts awkward bytes after a ';' and lines
    whose copy in the code is the listed form of the line after them."""

    BYTES = "\0\0\0\r\r\r\t\t\x01\x0b\x0c\x1b\x7f\x80\x8d\xa0\xe9\xff"

    def __init__(self, seed):
        self.rng = random.Random(seed)
        self.inserted = 0

    def run(self, long=True):
        """A run of bytes for a comment or a string (long: it may pass the end of a piece,
        which a string may not)."""
        r = self.rng
        n = r.choice((1, 2, 3, 4, 8)) if r.random() < 0.9 or not long else r.randrange(60, 260)
        out = []
        for _ in range(n):
            out.append(r.choice(self.BYTES) if r.random() < 0.6 else r.choice("ab */;\\\"{}x"))
        text = "".join(out)
        # No new end of the comment or string: '*' and '/' apart, no quote, no backslash.
        text = text.replace("*", "x").replace("/", "x").replace('"', "q").replace("\\", "b")
        self.inserted += sum(1 for c in text if c in self.BYTES)
        return text

    def places(self, text):
        """(comment places, string places, line ends, line starts): where a run can go inside
        a comment, inside a string literal (not in a directive, nor on a long line), at the
        end of a line that ends outside both, and at the start of a line that begins outside
        both; #asm blocks are left alone. A place is (index, whether a long run may go there:
        no code follows it on its line, so the line may pass the end of a piece)."""
        comments, strings, ends, starts, self.asm_lines = [], [], [], [], []
        in_comment = in_asm = False
        at = 0
        for line in text.split("\n"):
            word = line.strip()
            directive = word.startswith("#")
            if in_asm or word.startswith("#asm") or word.startswith("#endasm"):
                was = in_asm
                in_asm = not word.startswith("#endasm") and (in_asm or word.startswith("#asm"))
                if was and in_asm:
                    self.asm_lines.append((at, line))
                at += len(line) + 1
                continue
            if not in_comment:
                starts.append((at, True))
            i = 0
            while i < len(line):
                if in_comment:
                    close = line.find("*/", i)
                    stop = len(line) if close < 0 else close
                    long = not directive and (close < 0 or not line[close + 2:].strip())
                    comments.extend((at + k, long) for k in range(i, stop))
                    if close < 0:
                        break
                    in_comment, i = False, close + 2
                elif line.startswith("/*", i):
                    in_comment = True
                    i += 2
                elif line[i] in "\"'":
                    quote, i = line[i], i + 1
                    room = quote == '"' and not directive and len(line) < 100
                    while i < len(line) and line[i] != quote:
                        if room and line[i - 1] != "\\":
                            strings.append((at + i, False))
                        i += 2 if line[i] == "\\" else 1
                    if room and i < len(line):
                        strings.append((at + i, False))  # before the closing quote
                    i += 1
                else:
                    i += 1
            if not in_comment:
                ends.append((at + len(line), not directive))
            at += len(line) + 1
        return comments, strings, ends, starts

    def mutate(self, text, ctrl_z=False):
        """The text with awkward bytes; ctrl_z: with a Ctrl-Z in a comment, which ends the
        file there."""
        r = self.rng
        comments, strings, ends, starts = self.places(text)
        edits = []  # (index, text to put there)
        for _ in range(r.randrange(1, 40)):
            kind = r.choice(("comment", "comment", "string", "string", "new", "line", "cut",
                             "asm"))
            if kind == "asm" and self.asm_lines:
                at, line = r.choice(self.asm_lines)
                if r.random() < 0.5:
                    edits.append((at + len(line), " ; " + self.run(False)))
                else:
                    # A line of the block whose copy in the code reads as the next line listed.
                    edits.append((at, ";" + line + "\n"))
            if kind == "comment" and comments:
                at, long = r.choice(comments)
                edits.append((at, self.run(long)))
            elif kind == "string" and strings:
                at, long = r.choice(strings)
                strings = [p for p in strings if abs(p[0] - at) > 100]  # the line stays short
                edits.append((at, self.run(long)))
            elif kind == "new" and ends:
                at, long = r.choice(ends)
                edits.append((at, " /*" + self.run(long) + "*/"))
            elif kind == "line" and starts:
                body = self.run() + r.choice(("\n", "\r\n", "\r", "")) + self.run()
                edits.append((r.choice(starts)[0], "/*" + body + "*/\n"))
            elif kind == "cut" and starts:
                # A comment line with an awkward byte at the last characters of a piece, or
                # just past it.
                self.inserted += 1
                edits.append((r.choice(starts)[0], "/*" + "p" * r.randrange(120, 127) +
                              r.choice(self.BYTES) + "tail*/\n"))
        if ctrl_z and comments:
            edits.append((r.choice(comments)[0], "\x1a"))
            self.inserted += 1
        for index, piece in sorted(edits, key=lambda e: e[0], reverse=True):
            text = text[:index] + piece + text[index:]
        if r.random() < 0.2:
            # CR LF line ends, for the whole file or for some lines.
            every = r.random() < 0.5
            text = "".join(line + ("\r\n" if every or r.random() < 0.3 else "\n")
                           for line in text.split("\n")[:-1]) + text.split("\n")[-1]
        return text


def awkward_program(seed, directory):
    """Writes the generated program of the seed, with awkward bytes in it, into directory;
    returns (the bytes written, the awkward bytes among them)."""
    gen_seed = seed % 1000003
    lines = AWKWARD_LINES if seed in AWKWARD_SEEDS else random.Random(seed).choice(
        (100, 150, 300, 600, 1200))
    text, include = GENERATE.Generator(gen_seed, lines).program()
    awkward = Awkward(seed)
    cut = awkward.rng.random() < 0.05  # a Ctrl-Z in one of the files
    in_include = awkward.rng.random() < 0.5
    text = awkward.mutate(text, cut and not in_include)
    include = awkward.mutate(include, cut and in_include) if in_include or \
        awkward.rng.random() < 0.5 else include
    directory.mkdir(parents=True, exist_ok=True)
    data = [text.encode("latin-1"), include.encode("latin-1")]
    (directory / "prog.c").write_bytes(data[0])
    (directory / GENERATE.INCLUDE_NAME).write_bytes(data[1])
    return sum(len(d) for d in data), awkward.inserted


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
    for seed in AWKWARD_SEEDS:
        out = Path(scratch) / f"awkward{seed}"
        awkward_program(seed, out)
        yield out, ["prog.c"]


def plain_folder(directory, scratch):
    """A folder in which a plain mivo run opens what mivo-dos opens: the program's folder's
    files, and the C library's headers where the folder has none of that name (mivo opens
    an include name as written, with no search)."""
    folder = os.path.join(scratch, "plain")
    shutil.rmtree(folder, ignore_errors=True)
    os.mkdir(folder)
    for source in (Path(directory), ROOT / "doslib" / "libc"):
        for entry in source.iterdir():
            link = os.path.join(folder, entry.name)
            if entry.is_file() and not os.path.lexists(link):
                os.symlink(entry.resolve(), link)
    return folder


def check(mivo, directory, names, scratch):
    """The faults found for one program, as text."""
    plain = subprocess.run([mivo] + names, cwd=plain_folder(directory, scratch),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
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
    if any(index is None for index, *_ in program.diagnostics):
        faults.append("a diagnostic without a line")
    if shown == 0 and plain.returncode == 0:
        if not os.path.exists(asm):
            faults.append(f"no assembly text written: {err.getvalue().strip()}")
        else:
            with open(asm, "rb") as f:
                if f.read() != plain.stdout:
                    faults.append("the assembly text differs from mivo's output")
            if not program.followed:
                faults.append("the code was not told apart from the listed lines")
    return faults


def fuzz_worker(mivo, seeds, deadline, save):
    """Tries the programs of the seeds until the deadline; returns (programs, bytes,
    awkward bytes, [(seed, faults)])."""
    tried = size = awkward = 0
    failures = []
    with tempfile.TemporaryDirectory(prefix="follow-fuzz-") as scratch:
        for seed in seeds:
            if time.monotonic() >= deadline:
                break
            out = Path(scratch) / "prog"
            shutil.rmtree(out, ignore_errors=True)
            try:
                written, inserted = awkward_program(seed, out)
            except RuntimeError:
                continue  # the generator made a line too long for its own rule
            try:
                faults = check(mivo, out, ["prog.c"], scratch)
            except Exception as e:  # a fault of mivo-dos: it would reach the user
                faults = [f"{type(e).__name__}: {e}"]
            tried, size, awkward = tried + 1, size + written, awkward + inserted
            if faults:
                failures.append((seed, faults))
                if save:
                    shutil.copytree(out, Path(save) / f"seed-{seed}", dirs_exist_ok=True)
    return tried, size, awkward, failures


def fuzz(mivo, seconds, jobs, first, save):
    """The long run: jobs processes, each on every jobs-th seed from first on."""
    deadline = time.monotonic() + seconds
    print(f"fuzzing for {seconds} s in {jobs} processes from seed {first}", flush=True)
    work = [(mivo, range(first + j, first + 10**9, jobs), deadline, save) for j in range(jobs)]
    # The workers leave Ctrl-C to this process, which stops them.
    with multiprocessing.Pool(jobs, signal.signal, (signal.SIGINT, signal.SIG_IGN)) as pool:
        try:
            results = pool.starmap(fuzz_worker, work)
        except KeyboardInterrupt:
            pool.terminate()
            sys.stderr.write("follow_test.py: interrupted\n")
            return 1
    tried = sum(r[0] for r in results)
    size = sum(r[1] for r in results)
    awkward = sum(r[2] for r in results)
    failures = sorted(f for r in results for f in r[3])
    for seed, faults in failures:
        print(f"FAIL seed {seed}\n  " + "\n  ".join(faults))
    print(f"{tried - len(failures)} of {tried} programs followed ({size} bytes, "
          f"{awkward} awkward bytes)")
    return 1 if failures or tried == 0 else 0


def main():
    ap = argparse.ArgumentParser(description="mivo-dos follows mivo's listing.")
    ap.add_argument("--mivo", required=True)
    ap.add_argument("--fuzz-seconds", type=float, metavar="N",
                    help="make programs with awkward bytes from new seeds for N seconds")
    ap.add_argument("--jobs", type=int, default=1, metavar="J",
                    help="processes for --fuzz-seconds (default 1)")
    ap.add_argument("--seed", type=int, metavar="S",
                    help="the one program with awkward bytes of seed S; with --fuzz-seconds, "
                         "the first seed (default: from the clock)")
    ap.add_argument("--save", metavar="DIR", help="keep the files of each failing program here")
    opts = ap.parse_args()
    mivo = os.path.abspath(opts.mivo)
    if opts.jobs < 1:
        ap.error("--jobs must be at least 1")
    if opts.fuzz_seconds is not None:
        first = opts.seed if opts.seed is not None else int(time.time()) % 10**6 * 1000
        return fuzz(mivo, opts.fuzz_seconds, opts.jobs, first, opts.save)
    if opts.seed is not None:
        _, _, _, failures = fuzz_worker(mivo, [opts.seed], float("inf"), opts.save)
        for seed, faults in failures:
            print(f"FAIL seed {seed}\n  " + "\n  ".join(faults))
        print(f"{1 - len(failures)} of 1 programs followed")
        return 1 if failures else 0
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

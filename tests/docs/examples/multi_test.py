#!/usr/bin/env python3
"""examples/multi built as its Makefile says, with make: three C files compiled one by one
(mivo-dos build -c -MD -MP), then linked; the program run under DOSBox counts the letters
of a text as the test counts them; and make, told of a changed header, compiles again only
the files that include it.

    tests/docs/examples/multi_test.py --mivo BUILD/mivo

Status 77 (a skip) when make, dosbox, nasm or binutils are missing, except under CI=true,
where that is a failure."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
EXAMPLE = os.path.join(ROOT, "examples", "multi")
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
NEEDED = ("make", "dosbox", "nasm", "ld", "ar", "objcopy")
SOURCES = ("main.c", "count.c", "report.c")
TEXT = b"The quick brown fox jumps over the lazy dog;\nzebras ZIGZAG, 42 times!\n"


def expected_output(text):
    """What tally prints for text: the number of letters, then a line for each letter
    that came, with its count and a bar of stars (at most 40)."""
    counts = [0] * 26
    for c in text.decode("latin-1").lower():
        if "a" <= c <= "z":
            counts[ord(c) - ord("a")] += 1
    lines = [f"letters: {sum(counts)}"]
    for i, n in enumerate(counts):
        if n:
            lines.append(f"{chr(ord('a') + i)} {n:3d} " + "*" * min(n, 40))
    return "".join(line + "\r\n" for line in lines).encode()


class Checks:
    def __init__(self):
        self.failed = 0

    def check(self, condition, what, detail=""):
        if not condition:
            self.failed += 1
            print(f"FAIL {what}" + (f"\n{detail}" if detail else ""))
        return condition


def make(work, env):
    """Runs make in work; the mivo-dos commands it ran, as (source or object list) words."""
    proc = subprocess.run(["make", f"MIVODOS={MIVO_DOS}"], cwd=work, env=env,
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
    ran = [line for line in proc.stdout.decode("latin-1").splitlines()
           if line.startswith(MIVO_DOS)]
    compiled = sorted(re.search(r"(\S+)$", line).group(1) for line in ran if " -c " in line)
    linked = [line for line in ran if " -c " not in line]
    return proc, compiled, linked


def newer(path, than):
    """Moves the file's times past than's (the files just made), as an edit would."""
    stamp = max(os.stat(os.path.join(os.path.dirname(path), n)).st_mtime_ns
                for n in than) + 1_000_000
    os.utime(path, ns=(stamp, stamp))


def main():
    ap = argparse.ArgumentParser(description="examples/multi, built with make.")
    ap.add_argument("--mivo", required=True)
    opts = ap.parse_args()
    missing = [t for t in NEEDED if shutil.which(t) is None]
    if missing:
        ci = os.environ.get("CI") == "true"
        print(f"{'FAIL' if ci else 'SKIP'}: the example needs {', '.join(missing)}")
        return 1 if ci else 77
    env = dict(os.environ, MIVO=os.path.abspath(opts.mivo))
    c = Checks()
    work = tempfile.mkdtemp(prefix="mivo-multi-")
    try:
        for name in os.listdir(EXAMPLE):
            if not name.endswith((".o", ".d", ".com")):
                shutil.copy(os.path.join(EXAMPLE, name), work)
        proc, compiled, linked = make(work, env)
        c.check(proc.returncode == 0 and compiled == sorted(SOURCES) and len(linked) == 1,
                "make: each C file compiled with -c, then one link",
                proc.stdout.decode("latin-1") + proc.stderr.decode("latin-1"))
        for source in SOURCES:
            rule = os.path.join(work, source[:-2] + ".d")
            text = open(rule).read() if os.path.isfile(rule) else ""
            c.check(text.startswith(f"{source[:-2]}.o: {source}") and "tally.h" in text
                    and ("bars.h" in text) == (source == "report.c")
                    and "\ntally.h:\n" in text,
                    f"{source[:-2]}.d: the rule of the object, its source and headers", text)
        run = subprocess.run([sys.executable, MIVO_DOS, "run", "tally.com"], cwd=work,
                             env=env, input=TEXT, capture_output=True, timeout=300)
        c.check((run.returncode, run.stdout, run.stderr) == (0, expected_output(TEXT), b""),
                "tally.com counts the letters of its input",
                f"status {run.returncode}\n--- got\n{run.stdout.decode('latin-1')}"
                f"--- expected\n{expected_output(TEXT).decode()}{run.stderr.decode()}")
        proc, compiled, linked = make(work, env)
        c.check(proc.returncode == 0 and not compiled and not linked,
                "make again: nothing to do", proc.stdout.decode("latin-1"))
        made = ["tally.com"] + [s[:-2] + ".o" for s in SOURCES]
        for header, again in (("bars.h", ["report.c"]), ("tally.h", sorted(SOURCES))):
            time.sleep(0.01)
            newer(os.path.join(work, header), made)
            proc, compiled, linked = make(work, env)
            c.check(proc.returncode == 0 and compiled == again and len(linked) == 1,
                    f"{header} changed: make compiles {', '.join(again)} again and links",
                    proc.stdout.decode("latin-1") + proc.stderr.decode("latin-1"))
        run = subprocess.run([sys.executable, MIVO_DOS, "run", "tally.com"], cwd=work,
                             env=env, input=b"", capture_output=True, timeout=300)
        c.check((run.returncode, run.stdout) == (1, b"letters: 0\r\n"),
                "tally.com with no letters: status 1", run.stdout.decode("latin-1"))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"{'FAILED' if c.failed else 'passed'}: examples/multi with make")
    return 1 if c.failed else 0


if __name__ == "__main__":
    sys.exit(main())

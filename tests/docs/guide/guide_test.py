#!/usr/bin/env python3
"""Checks the claims of docs/language.md against the real compiler and library.

    tests/docs/guide/guide_test.py --mivo BIN [--mivo-dos PATH] [GUIDE.md]

Every fenced code block of the guide whose info string begins with "c" is a claim, marked
by the rest of the info string:

- `c accepted`: the block is a program text that mivo compiles without a diagnostic;
- `c refused: MESSAGE`: mivo's first diagnostic for the block is "**** MESSAGE";
- `c says: TEXT`: `mivo-dos build` of the block writes a message (an error, note or
  warning, as FILE:LINE:COLUMN: KIND: ...) that holds TEXT, at a line of the block;
- `c run` (optionally `with=NAME.asm ...` or `with=NAME.c ...`): the block is built and run
  with `mivo-dos run` (with the named assembly modules and C files, each a module of its
  own) and its output is exactly the `output` block that follows it; the program ends with
  status 0;
- `c run screen` (optionally with `with=...`): as `c run`, with `mivo-dos run --screen`: the
  output block is the program's output and then its final text screen, without the blank
  lines at the screen's end;
- `asm file=NAME.asm`: an assembly module kept for a later `c run ... with=NAME.asm`;
- `c file=NAME`: a C file or a header kept for a later run block: one that names it in
  `with=` (a C file) or whose files include it (a header). A kept file that no run block
  reads is an error.

A `c` block with any other marking is an error, so that no code in the guide goes
unchecked. Prints one line per failed claim as FILE:LINE: error: ..., then the count of
claims checked. Exit status 0 when all hold, 1 otherwise, 77 when DOSBox or nasm is
missing for the run blocks (1 under CI=true).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
FENCE = re.compile(r"^```(.*)$")


def blocks(text):
    """(line number of the opening fence, info string, body) of every fenced block."""
    lines = text.split("\n")
    i = 0
    while i < len(lines):
        m = FENCE.match(lines[i])
        if m:
            start = i + 1
            j = start
            while j < len(lines) and lines[j] != "```":
                j += 1
            yield start, m.group(1).strip(), "\n".join(lines[start:j]) + "\n"
            i = j + 1
        else:
            i += 1


def diagnostics(mivo, source, work):
    """The '****' messages of mivo for the source text, in order."""
    path = Path(work) / "CLAIM.C"
    path.write_text(source, encoding="latin-1")
    proc = subprocess.run([mivo, "CLAIM.C"], cwd=work, stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
    err = proc.stderr.decode("latin-1").splitlines()
    return proc.returncode, [line[5:] for line in err if line.startswith("**** ")]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", required=True)
    ap.add_argument("--mivo-dos", default=str(ROOT / "mivodos" / "mivo-dos"))
    ap.add_argument("guide", nargs="?", default=str(ROOT / "docs" / "language.md"))
    opts = ap.parse_args()
    mivo = os.path.abspath(opts.mivo)
    guide = Path(opts.guide)
    found = list(blocks(guide.read_text(encoding="utf-8")))
    failures = []
    checked = 0
    need_dos = any(info.startswith("c run") for _, info, _ in found)
    missing = [t for t in ("dosbox", "nasm", "ld") if shutil.which(t) is None]
    if need_dos and missing:
        print(f"guide_test: the run blocks need {', '.join(missing)}")
        return 1 if os.environ.get("CI") == "true" else 77
    work = tempfile.mkdtemp(prefix="mivo-guide-")
    kept = {}  # the name of a `c file=` block -> [its place, the text, whether a run read it]
    try:
        for k, (line, info, body) in enumerate(found):
            where = f"{guide}:{line}"
            if info.startswith("asm"):
                m = re.fullmatch(r"asm file=(\S+)", info)
                if m:
                    (Path(work) / m.group(1)).write_text(body)
                continue
            if info != "c" and not info.startswith("c "):
                continue
            checked += 1
            m = re.fullmatch(r"c file=(\S+)", info)
            if m:
                (Path(work) / m.group(1)).write_text(body, encoding="latin-1")
                kept[m.group(1)] = [where, body, False]
                continue
            if info == "c accepted":
                status, msgs = diagnostics(mivo, body, work)
                if status != 0 or msgs:
                    failures.append(f"{where}: error: marked accepted, but mivo says "
                                    f"{msgs[:1]} (status {status})")
            elif info.startswith("c refused:"):
                want = info[len("c refused:"):].strip()
                status, msgs = diagnostics(mivo, body, work)
                if not msgs or msgs[0] != want:
                    failures.append(f"{where}: error: marked refused with \"{want}\", but "
                                    f"mivo says {msgs[:1]}")
            elif info.startswith("c says:"):
                want = info[len("c says:"):].strip()
                (Path(work) / "says.c").write_text(body, encoding="latin-1")
                proc = subprocess.run([sys.executable, opts.mivo_dos, "build", "--mivo", mivo,
                                       "says.c", "-o", "SAYS.COM"], cwd=work,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=120)
                said = re.findall(r"^says\.c:\d+:\d+: (?:error|note|warning): (.*)$",
                                  proc.stderr.decode("latin-1"), re.M)
                if not any(want in m for m in said):
                    failures.append(f"{where}: error: marked with \"{want}\", but mivo-dos "
                                    f"build says {said}")
            elif re.fullmatch(r"c run( screen)?( with=\S+)*", info):
                modules = re.findall(r"with=(\S+)", info)
                read = [body] + [kept[n][1] for n in modules if n in kept]
                for name, entry in kept.items():
                    if name in modules or any(re.search(rf'#include\s*"{re.escape(name)}"', t)
                                              for t in read):
                        entry[2] = True
                following = found[k + 1] if k + 1 < len(found) else None
                if following is None or following[1] != "output":
                    failures.append(f"{where}: error: a run block without an output block "
                                    f"after it")
                    continue
                (Path(work) / "run.c").write_text(body, encoding="latin-1")
                screen = ["--screen"] if info.startswith("c run screen") else []
                proc = subprocess.run([sys.executable, opts.mivo_dos, "run", "--mivo", mivo] +
                                      screen + ["run.c"] + modules, cwd=work,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=120)
                out = proc.stdout.decode("utf-8" if screen else "latin-1").replace("\r\n", "\n")
                if screen:
                    out = out.rstrip("\n") + "\n"
                if proc.returncode != 0 or out != following[2]:
                    failures.append(f"{where}: error: the program's output differs (status "
                                    f"{proc.returncode}):\n--- the guide\n{following[2]}"
                                    f"--- the program\n{out}"
                                    f"{proc.stderr.decode('latin-1')}")
            else:
                failures.append(f"{where}: error: a C block marked neither accepted, refused "
                                f"nor run: ```{info}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    failures += [f"{where}: error: a C file kept (```c file={name}) that no run block reads"
                 for name, (where, _, used) in kept.items() if not used]
    for f in failures:
        print(f)
    print(f"{checked} claims checked, {len(failures)} failed")
    if checked == 0:
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

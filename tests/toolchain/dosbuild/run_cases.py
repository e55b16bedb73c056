#!/usr/bin/env python3
"""Golden cases of `mivo-dos build`: the status, standard output and standard error of a
build of small programs, with the real mivo, nasm and ld.

    run_cases.py --mivo PATH [--update] [FILE.cases...] [FILTER...]

Each .cases file (default: every one beside this script) is a table of cases:

    @@@ case NAME: what the case shows
    @@@ run ARGS...              the arguments after `mivo-dos build`
    @@@ file PATH [noeol] [crlf] a source file, the lines up to the next @@@ line
    @@@ status N
    @@@ stdout                   (optional) the expected standard output, lines up to @@@
    @@@ stderr                   the expected standard error
    @@@ contains FILE TEXT       (optional) FILE, written by the build, holds TEXT

Text before the first case is a comment; one blank line before a case sets it apart.
The build runs in a temporary directory holding the files. In the output, the C library's
header directory is written $LIBC. --update writes the outputs seen into the files. With
nasm or ld missing the run is skipped (status 77), except under CI=true, where it fails.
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
TOOL = ROOT / "mivodos" / "mivo-dos"
HEADERS = ROOT / "doslib" / "libc"
MARK = "@@@ "


class Case:
    def __init__(self, name, origin):
        self.name, self.origin = name, origin
        self.args, self.files, self.status = [], [], 0
        self.stdout, self.stderr, self.contains = "", "", []


def parse(path):
    """The cases of a .cases file, and its lines (for --update)."""
    cases, case, section = [], None, None
    lines = path.read_text(encoding="latin-1").splitlines(True)
    for number, line in enumerate(lines, 1):
        if line.startswith(MARK):
            words = line[len(MARK):].split()
            previous, section = section, None
            if not words:
                raise SystemExit(f"{path}:{number}: error: empty @@@ line")
            if words[0] == "case":
                if previous and previous[-1] == "\n":
                    previous.pop()  # the blank line that sets cases apart
                case = Case(line[len(MARK) + 5:].strip(), (path, number))
                cases.append(case)
            elif case is None:
                raise SystemExit(f"{path}:{number}: error: {words[0]} before the first case")
            elif words[0] == "run":
                case.args = words[1:]
            elif words[0] == "file":
                entry = {"path": words[1], "text": [], "flags": set(words[2:])}
                case.files.append(entry)
                section = entry["text"]
            elif words[0] == "status":
                case.status = int(words[1])
            elif words[0] in ("stdout", "stderr"):
                section = []
                setattr(case, "_" + words[0], section)
            elif words[0] == "contains":
                case.contains.append((words[1], line.split(None, 3)[3].rstrip("\n")))
            else:
                raise SystemExit(f"{path}:{number}: error: unknown section {words[0]}")
            continue
        if section is None:
            if line.strip() and case is not None:
                raise SystemExit(f"{path}:{number}: error: text outside a section")
            continue  # before the first case: words on the file
        section.append(line)
    for c in cases:
        c.stdout = "".join(getattr(c, "_stdout", []))
        c.stderr = "".join(getattr(c, "_stderr", []))
    return cases


def write_files(case, work):
    for entry in case.files:
        text = "".join(entry["text"])
        if "noeol" in entry["flags"]:
            text = text[:-1] if text.endswith("\n") else text
        if "crlf" in entry["flags"]:
            text = text.replace("\n", "\r\n")
        path = work / entry["path"]
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(text.encode("latin-1"))


def run_case(case, mivo):
    work = Path(tempfile.mkdtemp(prefix="dosbuild-"))
    try:
        write_files(case, work)
        cmd = [sys.executable, str(TOOL), "build", "--mivo", mivo] + case.args
        proc = subprocess.run(cmd, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=120)
        out = [proc.stdout.decode("latin-1"), proc.stderr.decode("latin-1")]
        for i, text in enumerate(out):
            out[i] = text.replace(str(HEADERS), "$LIBC").replace(str(work), "$TMP")
        found = []
        for name, text in case.contains:
            path = work / name
            data = path.read_bytes().decode("latin-1") if path.is_file() else None
            found.append(data is not None and text in data)
        return proc.returncode, out[0], out[1], found
    finally:
        shutil.rmtree(work, ignore_errors=True)


def update(path, results):
    """Rewrites the status, stdout and stderr sections of the file's cases."""
    lines = path.read_text(encoding="latin-1").splitlines(True)
    out, skipping, current = [], False, None
    for line in lines:
        if line.startswith(MARK):
            words = line[len(MARK):].split()
            skipping = False
            if words[0] == "case":
                current = line[len(MARK) + 5:].strip()
            if words[0] in ("status", "stdout", "stderr") and current in results:
                skipping = True
                if words[0] == "status":
                    status, stdout, stderr = results[current]
                    out.append(f"{MARK}status {status}\n")
                    if stdout:
                        out.append(f"{MARK}stdout\n{stdout}")
                    out.append(f"{MARK}stderr\n{stderr}")
                continue
            if words[0] == "case" and skipping is False and out and out[-1] != "\n" \
                    and current is not None:
                out.append("\n")
        if not skipping:
            out.append(line)
    path.write_text("".join(out), encoding="latin-1")


def main():
    ap = argparse.ArgumentParser(description="Golden cases of mivo-dos build.")
    ap.add_argument("--mivo", required=True, help="the mivo program to build with")
    ap.add_argument("--update", action="store_true", help="write the outputs seen")
    ap.add_argument("items", nargs="*", help=".cases files and case-name filters")
    opts = ap.parse_args()
    missing = [t for t in ("nasm", "ld", "objcopy") if shutil.which(t) is None]
    if missing:
        sys.stderr.write(f"run_cases.py: {', '.join(missing)} not installed\n")
        return 1 if os.environ.get("CI") == "true" else 77
    files = [Path(i) for i in opts.items if i.endswith(".cases")] or sorted(HERE.glob("*.cases"))
    filters = [i for i in opts.items if not i.endswith(".cases")]
    failures = total = 0
    for path in files:
        results = {}
        for case in parse(path):
            if filters and not any(f in case.name for f in filters):
                continue
            total += 1
            status, stdout, stderr, found = run_case(case, opts.mivo)
            results[case.name] = (status, stdout, stderr)
            wrong = []
            if status != case.status:
                wrong.append(f"status {status}, expected {case.status}")
            if stdout != case.stdout:
                wrong.append(f"standard output:\n{stdout}--- expected:\n{case.stdout}---")
            if stderr != case.stderr:
                wrong.append(f"standard error:\n{stderr}--- expected:\n{case.stderr}---")
            for (name, text), ok in zip(case.contains, found):
                if not ok:
                    wrong.append(f"{name} does not hold {text!r}")
            if wrong and not opts.update:
                failures += 1
                origin = f"{case.origin[0].name}:{case.origin[1]}"
                print(f"FAIL {origin} {case.name}\n  " + "\n  ".join(wrong))
        if opts.update and results:
            update(path, results)
    if total == 0:
        sys.stderr.write("run_cases.py: no case selected\n")
        return 1
    print(f"{total - failures} of {total} cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Execution tests: C programs built and run under DOSBox with `mivo-dos run`.

    tools/run-dos-tests.py --mivo BIN [--src DIR] [--timeout S] [--jobs N] DIR [FILTER...]

Every NAME.c in DIR (or, with --src, every NAME.out in DIR whose NAME.c is in the --src
folder) is a test; FILTER words keep only the names that contain one of them:

- NAME.srcs (optional): one line of further source files (each .c compiled by a mivo run of its own,
  .asm as modules of their own), named relative to DIR;
- NAME.opts (optional): one line of further mivo-dos options (-l1, --timeout 2, -o X.EXE);
- NAME.args (optional): one line, the program's arguments (the DOS command tail);
- NAME.stdin (optional): standard input of the program (otherwise an empty one);
- NAME.files (optional): one line of data files of DIR that the program finds in its
  current directory (a fresh folder for each run, so that what a program writes stays
  there);
- NAME.out: the expected standard output, byte for byte (DOS text: CR LF line ends);
- NAME.rc: the expected exit status, in decimal (124: stopped at its time limit);
- NAME.err (optional): the expected standard error of mivo-dos run; without it, it is
  only shown when something else fails;
- NAME.png (optional): the expected final screen: the run adds --screenshot, and the
  picture's size and pixels must be those of NAME.png (compared by a hash of the pixels,
  so that a PNG encoded otherwise still matches).

Each test is built and run four times: as a .COM program, as one built with "-no" (no
optimizer), as a .EXE program (-o NAME.EXE; a .COM name in NAME.err is read as that name)
and as one built with "-O" (the optimizing pass of mivo-dos); every run must give the
expected output and status. --modes picks some of them (a comma-separated list of
"com", "-no", ".EXE", "-O"). Prints PASS/FAIL per test and mode and "N passed, N failed".
Exit status 0 when all passed, 1 otherwise; 77 (a skip) when dosbox, nasm or binutils are
missing, except under CI=true, where that is a failure.
"""

import argparse
import concurrent.futures
import hashlib
import os
import struct
import shutil
import subprocess
import sys
import tempfile
import zlib

TOOLS = os.path.dirname(os.path.realpath(__file__))
MIVO_DOS = os.path.join(os.path.dirname(TOOLS), "mivodos", "mivo-dos")
MODES = ("", "-no", ".EXE", "-O")  # a .COM, one built with -no, a .EXE, one built with -O
NEEDED_TOOLS = ("dosbox", "nasm", "ld", "ar", "objcopy")


class Test:
    def __init__(self, directory, name, src_dir):
        self.dir = directory
        self.name = name
        self.sources = [os.path.join(src_dir or directory, name + ".c")]
        extra = self.read_text(".srcs")
        if extra is not None:
            self.sources += [os.path.join(directory, s) for s in extra.split()]
        self.options = (self.read_text(".opts") or "").split()
        self.args = (self.read_text(".args") or "").split()
        self.files = (self.read_text(".files") or "").split()
        self.stdin = self.read_bytes(".stdin") or b""
        self.expected_out = self.read_bytes(".out")
        self.expected_err = self.read_bytes(".err")
        rc = self.read_text(".rc")
        self.expected_rc = int(rc.strip()) if rc is not None and rc.strip() else None

    def path(self, ext):
        return os.path.join(self.dir, self.name + ext)

    def read_bytes(self, ext):
        try:
            with open(self.path(ext), "rb") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def read_text(self, ext):
        data = self.read_bytes(ext)
        return None if data is None else data.decode("latin-1")


def missing_tools():
    """The programs the tests need that are not installed, or a skip/failure status."""
    return [t for t in NEEDED_TOOLS if shutil.which(t) is None]


def run_test(test, option, mivo, timeout):
    """Builds and runs one test in one mode with mivo-dos run; what is wrong, or None."""
    cmd = [sys.executable, MIVO_DOS, "run", "--mivo", mivo, "--timeout", str(timeout)]
    expected_err = test.expected_err
    if option == ".EXE":
        exe = test.name.upper() + ".EXE"
        cmd += ["-o", exe]
        if expected_err is not None:
            expected_err = expected_err.replace(test.name.upper().encode() + b".COM",
                                                exe.encode())
    elif option:
        cmd.append(option)
    expected_png = test.path(".png")
    want_png = os.path.exists(expected_png)
    if want_png:
        cmd += ["--screenshot", "SCREEN.PNG"]
    cmd += test.options + test.sources + ["--"] + test.args
    problems = []
    with tempfile.TemporaryDirectory(prefix="mivo-exec-") as cwd:
        for name in test.files:
            shutil.copyfile(os.path.join(test.dir, name), os.path.join(cwd, name))
        try:
            proc = subprocess.run(cmd, cwd=cwd, input=test.stdin, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=timeout + 120)
        except subprocess.TimeoutExpired:
            return "mivo-dos run did not end"
        if want_png:
            try:
                got, want = pixel_hash(os.path.join(cwd, "SCREEN.PNG")), pixel_hash(expected_png)
                if got != want:
                    problems.append(f"the screen differs from {test.name}.png: {got[0]}x{got[1]} "
                                    f"pixels {got[2][:12]}, expected {want[0]}x{want[1]} "
                                    f"pixels {want[2][:12]}")
            except (OSError, ValueError) as err:
                problems.append(f"no screenshot to compare: {err}")
    err = proc.stderr.decode("latin-1")
    if test.expected_out is None:
        problems.append(f"no expectation {test.name}.out")
    if test.expected_rc is None:
        problems.append(f"no expectation {test.name}.rc")
    if test.expected_rc is not None and proc.returncode != test.expected_rc:
        problems.append(f"exit status {proc.returncode}, expected {test.expected_rc}")
    if test.expected_out is not None and proc.stdout != test.expected_out:
        problems.append("output differs:\n--- expected\n" + show(test.expected_out) +
                        "\n--- got\n" + show(proc.stdout))
    if expected_err is not None and proc.stderr != expected_err:
        problems.append("standard error differs:\n--- expected\n" + show(expected_err) +
                        "\n--- got\n" + show(proc.stderr))
    if problems and err and test.expected_err is None:
        problems.append("standard error:\n" + show(proc.stderr))
    return "; ".join(problems) if problems else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", required=True)
    ap.add_argument("--src", help="the folder of the C sources (default: DIR)")
    ap.add_argument("--timeout", type=float, default=60, help="seconds for each run")
    ap.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 1))
    ap.add_argument("--modes", help="the modes to run: com,-no,.EXE,-O (default: all)")
    ap.add_argument("dir")
    ap.add_argument("filter", nargs="*")
    opts = ap.parse_args()
    modes = MODES
    if opts.modes is not None:
        chosen = ["" if m == "com" else m for m in opts.modes.split(",")]
        if not chosen or any(m not in MODES for m in chosen):
            ap.error("--modes takes a list of com, -no, .EXE and -O")
        modes = tuple(chosen)

    missing = missing_tools()
    if missing:
        ci = os.environ.get("CI") == "true"
        print(f"{'FAIL' if ci else 'SKIP'}: the execution tests need {', '.join(missing)} "
              f"(apt-get install dosbox nasm binutils)")
        return 1 if ci else 77
    mivo = os.path.abspath(opts.mivo)
    directory = os.path.abspath(opts.dir)
    src = os.path.abspath(opts.src) if opts.src else None
    if src:
        names = sorted(n[:-4] for n in os.listdir(directory) if n.endswith(".out"))
    else:
        names = sorted(n[:-2] for n in os.listdir(directory) if n.endswith(".c"))
    if opts.filter:
        names = [n for n in names if any(f in n for f in opts.filter)]
    tests = [Test(directory, n, src) for n in names]
    # Files that other tests name in their .srcs are parts, not tests of their own.
    parts = {os.path.basename(s)[:-2] for t in tests for s in t.sources[1:] if s.endswith(".c")}
    tests = [t for t in tests if t.name not in parts]
    if not tests:
        print("no tests found")
        print("0 passed, 0 failed")
        return 1

    jobs = [(t, o) for t in tests for o in modes]
    with concurrent.futures.ThreadPoolExecutor(opts.jobs) as pool:
        futures = [pool.submit(run_test, t, o, mivo, opts.timeout) for t, o in jobs]
        results = [f.result() for f in futures]
    return report(jobs, results)


def report(jobs, results):
    """Prints PASS/FAIL per test and mode and the summary; the exit status of the run."""
    passed = failed = 0
    for (t, o), failure in zip(jobs, results):
        label = f"{t.name}{' ' + o if o else ''}"
        if failure is None:
            passed += 1
            print(f"PASS {label}")
        else:
            failed += 1
            print(f"FAIL {label}: {failure}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def pixel_hash(path):
    """(width, height, SHA-256 of the RGB rows) of an 8-bit RGB PNG file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    if header is None or header[2:5] != (8, 2, 0) or header[6] != 0:
        raise ValueError(f"{path} is not an 8-bit RGB PNG without interlace")
    width, height = header[0], header[1]
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in (range(stride) if kind else ()):
            a = line[i - 3] if i >= 3 else 0
            b, c = prev[i], (prev[i - 3] if i >= 3 else 0)
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
            elif kind != 0:
                raise ValueError(f"{path}: unknown PNG filter {kind}")
        rows.append(bytes(line))
        prev = line
    return width, height, hashlib.sha256(b"".join(rows)).hexdigest()


def show(data):
    text = data.decode("latin-1").replace("\r\n", "\n")
    return text if len(text) < 2000 else text[:2000] + "..."


if __name__ == "__main__":
    sys.exit(main())

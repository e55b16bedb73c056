#!/usr/bin/env python3
"""Execution tests: C programs built with tools/mivo-dos and run under DOSBox.

    tools/run-dos-tests.py --mivo BIN [--keep DIR] [--timeout S] [--jobs N] DIR [FILTER...]

Every NAME.c in DIR is a test (FILTER words keep only the names that contain one of them):

- NAME.srcs (optional): one line of further source files (.c compiled in the same mivo run,
  .asm as modules of their own), named relative to DIR;
- NAME.opts (optional): one line of further mivo-dos options (for instance -l1);
- NAME.args (optional): one line, the DOS command tail of the program;
- NAME.stdin (optional): standard input of the program (otherwise an empty file);
- NAME.out: the expected standard output, byte for byte (DOS text: CR LF line ends);
- NAME.rc: the expected exit status, in decimal.

Each test is built twice, with mivo's optimizer and with "-no", and both programs must give
the expected output and status. All programs run in one DOSBox start (headless, SDL dummy
drivers); a batch file runs each program with its output redirected to a file and writes its
exit status with IF ERRORLEVEL. Prints PASS/FAIL per test and mode and "N passed, N failed".
Exit status 0 when all passed, 1 otherwise, 77 when dosbox, nasm or ld is missing.
"""

import argparse
import concurrent.futures
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile

TOOLS = os.path.dirname(os.path.abspath(__file__))
MIVO_DOS = os.path.join(TOOLS, "mivo-dos")
MODES = (("", "A"), ("-no", "B"))  # mivo option, prefix of the DOS file names


def rc_batch():
    """RC.BAT FILE: writes the current ERRORLEVEL (0-255) into FILE. DOSBox creates the
    target of every redirection on the line even when the IF is false, so the chain jumps
    to a single ECHO instead of echoing under each IF."""
    lines = ["@ECHO OFF"]
    lines += [f"IF ERRORLEVEL {k} GOTO E{k}" for k in range(255, 0, -1)]
    lines.append("GOTO E0")
    for k in range(255, -1, -1):
        lines += [f":E{k}", f"ECHO {k} >%1", "GOTO END"]
    lines.append(":END")
    return "\r\n".join(lines) + "\r\n"


DOSBOX_CONF = """[sdl]
output=surface
[dosbox]
memsize=16
[cpu]
core=normal
cycles=max
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "{stage}"
c:
call RUN.BAT
exit
"""


class Test:
    def __init__(self, directory, name):
        self.dir = directory
        self.name = name
        self.sources = [name + ".c"]
        extra = self.read_text(".srcs")
        if extra is not None:
            self.sources += extra.split()
        self.options = (self.read_text(".opts") or "").split()
        self.args = (self.read_text(".args") or "").strip()
        self.stdin = self.read_bytes(".stdin")
        self.expected_out = self.read_bytes(".out")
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


def build(test, option, com_path, mivo):
    """Runs mivo-dos for one test and mode; (True, output) when the program was written."""
    cmd = [sys.executable, MIVO_DOS, "--mivo", mivo, "-o", com_path]
    if option:
        cmd.append(option)
    cmd += test.options + test.sources
    try:
        proc = subprocess.run(cmd, cwd=test.dir, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, timeout=120)
    except subprocess.TimeoutExpired:
        return False, "mivo-dos timed out"
    return proc.returncode == 0, proc.stdout.decode("latin-1")


def run_dosbox(stage, timeout):
    """Runs RUN.BAT in one headless DOSBox start; False when it had to be killed."""
    conf = os.path.join(stage, "dosbox.conf")
    with open(conf, "w") as f:
        f.write(DOSBOX_CONF.format(stage=stage))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=stage)
    proc = subprocess.Popen(["dosbox", "-conf", conf, "-noconsole"], cwd=stage,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, env=env, start_new_session=True)
    try:
        proc.wait(timeout=timeout)
        return True
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
        return False


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", required=True)
    ap.add_argument("--keep", help="keep the DOS files in this folder")
    ap.add_argument("--timeout", type=float, default=240, help="seconds for the DOSBox run")
    ap.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    ap.add_argument("dir")
    ap.add_argument("filter", nargs="*")
    opts = ap.parse_args()

    missing = [t for t in ("dosbox", "nasm", "ld", "objcopy") if shutil.which(t) is None]
    if missing:
        print(f"SKIP: execution tests need {', '.join(missing)} (apt-get install dosbox nasm "
              f"binutils)")
        return 77
    mivo = os.path.abspath(opts.mivo)
    directory = os.path.abspath(opts.dir)
    names = sorted(n[:-2] for n in os.listdir(directory) if n.endswith(".c"))
    if opts.filter:
        names = [n for n in names if any(f in n for f in opts.filter)]
    tests = [Test(directory, n) for n in names]
    # Files that other tests name in their .srcs are parts, not tests of their own.
    parts = {s[:-2] for t in tests for s in t.sources[1:] if s.endswith(".c")}
    tests = [t for t in tests if t.name not in parts]
    if not tests:
        print("no tests found")
        print("0 passed, 0 failed")
        return 1

    stage = opts.keep or tempfile.mkdtemp(prefix="mivo-exec-")
    os.makedirs(stage, exist_ok=True)
    for old in os.listdir(stage):  # what an earlier run left in a kept folder
        if re.fullmatch(r"[AB]\d{3}\.(COM|OUT|RC|IN)", old, re.I):
            os.remove(os.path.join(stage, old))
    results = {}  # (test name, option) -> failure text or None
    jobs = []
    for i, test in enumerate(tests, 1):
        for option, prefix in MODES:
            jobs.append((test, option, f"{prefix}{i:03d}"))
    try:
        with open(os.path.join(stage, "EMPTY.IN"), "wb"):
            pass
        with open(os.path.join(stage, "RC.BAT"), "w", newline="") as f:
            f.write(rc_batch())
        built = build_all(jobs, stage, mivo, opts.jobs, results)
        write_run_batch(stage, jobs, built)
        finished = run_dosbox(stage, opts.timeout)

        for t, o, d in jobs:
            if (t.name, o) in results:
                continue
            results[(t.name, o)] = check(t, stage, d, finished)
    finally:
        if opts.keep is None:
            shutil.rmtree(stage, ignore_errors=True)

    return report(jobs, results)


def build_all(jobs, stage, mivo, workers, results):
    """Builds every (test, option, DOS name) job into stage/NAME.COM in parallel; returns
    DOS name -> built, and records each failed build in results."""
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        futures = {pool.submit(build, t, o, os.path.join(stage, d + ".COM"), mivo): (t, o, d)
                   for t, o, d in jobs}
        built = {}
        for fut, (t, o, d) in futures.items():
            ok, text = fut.result()
            built[d] = ok
            if not ok:
                results[(t.name, o)] = "build failed:\n" + text
    return built


def write_run_batch(stage, jobs, built):
    """RUN.BAT runs each built program with its input and output redirected and records
    its exit status; a test's standard input is written next to it as NAME.IN."""
    batch = ["@ECHO OFF"]
    for t, o, d in jobs:
        if not built[d]:
            continue
        stdin = "EMPTY.IN"
        if t.stdin is not None:
            stdin = d + ".IN"
            with open(os.path.join(stage, stdin), "wb") as f:
                f.write(t.stdin)
        tail = (" " + t.args) if t.args else ""
        batch.append(f"{d}{tail} <{stdin} >{d}.OUT")
        batch.append(f"CALL RC.BAT {d}.RC")
    with open(os.path.join(stage, "RUN.BAT"), "w", newline="") as f:
        f.write("\r\n".join(batch) + "\r\n")


def report(jobs, results):
    """Prints PASS/FAIL per test and mode and the summary; the exit status of the run."""
    passed = failed = 0
    for t, o, d in jobs:
        label = f"{t.name}{' ' + o if o else ''}"
        failure = results[(t.name, o)]
        if failure is None:
            passed += 1
            print(f"PASS {label}")
        else:
            failed += 1
            print(f"FAIL {label} ({d}): {failure}")
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 else 1


def read_stage(stage, name):
    """A file the DOS program or the batch wrote; DOS names are upper case."""
    for candidate in (name, name.upper(), name.lower()):
        p = os.path.join(stage, candidate)
        if os.path.exists(p):
            with open(p, "rb") as f:
                return f.read()
    return None


def check(test, stage, dos_name, finished):
    """What is wrong with one program's run, or None when output and status are expected."""
    problems = []
    if test.expected_out is None:
        problems.append(f"no expectation {test.name}.out")
    if test.expected_rc is None:
        problems.append(f"no expectation {test.name}.rc")
    rc_text = read_stage(stage, dos_name + ".RC")
    out = read_stage(stage, dos_name + ".OUT")
    if rc_text is None:
        return "did not finish" + ("" if finished else " (DOSBox timed out)")
    rc = int(rc_text.decode("latin-1").split()[0])
    if test.expected_rc is not None and rc != test.expected_rc:
        problems.append(f"exit status {rc}, expected {test.expected_rc}")
    if test.expected_out is not None and out != test.expected_out:
        problems.append("output differs:\n--- expected\n" + show(test.expected_out) +
                        "\n--- got\n" + show(out or b""))
    return "; ".join(problems) if problems else None


def show(data):
    text = data.decode("latin-1").replace("\r\n", "\n")
    return text if len(text) < 2000 else text[:2000] + "..."


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Golden tests: run mivo (or ticksub) on every test and compare its output byte for byte.

A test NAME lives in a folder under the test root:
  NAME.c      the source; mivo is run as `mivo NAME.c` in the test's folder
  NAME.args   optional: one line of command-line words replacing `NAME.c`
  NAME.stdin  optional: fed to standard input (otherwise /dev/null)
  NAME.out    expected standard output, exactly
  NAME.err    expected standard error, exactly
  NAME.rc     expected exit status, decimal
A mivo test is found by its .c or its .args file. In a folder named `ticksub`
the program run is ticksub and a test is found by its .stdin file.

A folder may hold a file `options`: one line of words put before `NAME.c` for
each of its tests that has no .args file (for instance -no).

What begins most expectations is kept once at the test root: HEAD.out, the
head of every assembly file, and BANNER.err, mivo's start-up banner. An .out
whose first line is `@head`, or an .err whose first line is `@banner`, expects
that file's contents in place of the line, followed by the rest; every test
still compares its whole standard output, standard error and status.

A missing expectation is a failure, and so is an expectation left without
its test (its .c, .args or .stdin gone); --update writes the expectations of the
selected tests from what the program does now. Read every updated file before
keeping it.
"""

import argparse
import difflib
import os
import subprocess
import sys

TIMEOUT_SECONDS = 10
EXPECTATIONS = (".out", ".err", ".rc")
# The marker line of a common beginning, and the file at the root that holds it.
COMMON_BEGINNINGS = {".out": (b"@head\n", "HEAD.out"), ".err": (b"@banner\n", "BANNER.err")}
FOLDER_OPTIONS = "options"


class Test:
    def __init__(self, root, folder, name, program):
        self.folder = folder
        self.name = name
        self.program = program  # "mivo" or "ticksub"
        rel = os.path.relpath(os.path.join(folder, name), root)
        self.label = rel.replace(os.sep, "/")

    def path(self, extension):
        return os.path.join(self.folder, self.name + extension)

    def exists(self, extension):
        return os.path.isfile(self.path(extension))


def in_ticksub_folder(folder, root):
    rel = os.path.relpath(folder, root)
    return "ticksub" in rel.split(os.sep)


def find_tests(root):
    """Returns the tests and the stray files: an expectation (or an input) whose
    test is gone, which would otherwise be skipped without a word."""
    tests = []
    strays = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        ticksub = in_ticksub_folder(folder, root)
        found_by = (".stdin",) if ticksub else (".c", ".args")
        belongs = EXPECTATIONS + ((".args",) if ticksub else (".stdin",))
        names = set()
        for f in files:
            stem, ext = os.path.splitext(f)
            if ext in found_by:
                names.add(stem)
        common = {name for _, name in COMMON_BEGINNINGS.values()} if folder == root else set()
        for f in sorted(files):
            stem, ext = os.path.splitext(f)
            if ext in belongs and stem not in names and f not in common:
                rel = os.path.relpath(os.path.join(folder, f), root)
                strays.append((rel.replace(os.sep, "/"), " or ".join(stem + e for e in found_by)))
        for name in sorted(names):
            tests.append(Test(root, folder, name, "ticksub" if ticksub else "mivo"))
    return tests, strays


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def first_line_words(path):
    lines = read_bytes(path).decode("utf-8").splitlines()
    return lines[0].split() if lines else []


def command_words(test, program_path):
    if test.exists(".args"):
        words = first_line_words(test.path(".args"))
    elif test.program == "mivo":
        options = os.path.join(test.folder, FOLDER_OPTIONS)
        words = first_line_words(options) if os.path.isfile(options) else []
        words.append(test.name + ".c")
    else:
        words = []
    return [program_path] + words


def load_beginnings(root):
    """The common beginnings by expectation kind: (marker line, contents or None)."""
    found = {}
    for ext, (marker, name) in COMMON_BEGINNINGS.items():
        path = os.path.join(root, name)
        found[ext] = (marker, read_bytes(path) if os.path.isfile(path) else None)
    return found


def expand_beginning(ext, data, beginnings):
    """The expected bytes of an expectation file; None when it names a common
    beginning that the root does not hold."""
    marker, common = beginnings.get(ext, (None, None))
    if marker is None or not data.startswith(marker):
        return data
    if common is None:
        return None
    return common + data[len(marker):]


def fold_beginning(ext, data, beginnings):
    """What --update writes: the marker in place of a common beginning."""
    marker, common = beginnings.get(ext, (None, None))
    if common and data.startswith(common):
        return marker + data[len(common):]
    return data


def run_test(test, programs):
    """Runs the program; returns (stdout, stderr, rc text) or raises TimeoutExpired."""
    argv = command_words(test, programs[test.program])
    stdin = open(test.path(".stdin"), "rb") if test.exists(".stdin") else subprocess.DEVNULL
    try:
        done = subprocess.run(argv, cwd=test.folder, stdin=stdin, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
    finally:
        if stdin is not subprocess.DEVNULL:
            stdin.close()
    if done.returncode < 0:
        rc = "killed by signal %d\n" % -done.returncode
    else:
        rc = "%d\n" % done.returncode
    return done.stdout, done.stderr, rc.encode()


def show_difference(what, expected, actual):
    """A short unified diff with the line ends made visible."""
    def lines(data):
        return [repr(l)[2:-1] for l in data.splitlines(keepends=True)]
    diff = list(difflib.unified_diff(lines(expected), lines(actual), "expected " + what,
                                     "actual " + what, lineterm="", n=2))
    for line in diff[:40]:
        print("    " + line)
    if len(diff) > 40:
        print("    ... (%d more diff lines)" % (len(diff) - 40))


def check(test, programs, update, beginnings):
    """Returns True when the test passes (or has been updated)."""
    try:
        results = dict(zip(EXPECTATIONS, run_test(test, programs)))
    except subprocess.TimeoutExpired:
        print("FAIL %s: timed out after %d s" % (test.label, TIMEOUT_SECONDS))
        return False
    if update:
        for ext, data in results.items():
            with open(test.path(ext), "wb") as f:
                f.write(fold_beginning(ext, data, beginnings))
        print("UPDATED %s" % test.label)
        return True
    missing = [ext for ext in EXPECTATIONS if not test.exists(ext)]
    if missing:
        print("FAIL %s: no expectation %s" % (test.label, ", ".join(test.name + e for e in missing)))
        return False
    failed = []
    for ext in EXPECTATIONS:
        expected = expand_beginning(ext, read_bytes(test.path(ext)), beginnings)
        if expected is None:
            print("FAIL %s: %s begins with %s, but %s is missing" % (
                test.label, test.name + ext, beginnings[ext][0].decode().strip(),
                COMMON_BEGINNINGS[ext][1]))
            return False
        if ext == ".rc":
            expected = expected.strip() + b"\n"
        if expected != results[ext]:
            failed.append((ext, expected, results[ext]))
    if not failed:
        print("PASS %s" % test.label)
        return True
    print("FAIL %s: %s differs" % (test.label, ", ".join(test.name + f[0] for f in failed)))
    for ext, expected, actual in failed:
        show_difference(test.name + ext, expected, actual)
    return False


def main():
    parser = argparse.ArgumentParser(description="Run the golden tests.")
    parser.add_argument("--mivo", required=True, help="the mivo binary")
    parser.add_argument("--ticksub", required=True, help="the ticksub binary")
    parser.add_argument("--update", action="store_true",
                        help="rewrite the expectations of the selected tests")
    parser.add_argument("root", help="folder holding the tests")
    parser.add_argument("filter", nargs="*", help="run only tests whose name contains one of these")
    args = parser.parse_args()

    programs = {"mivo": os.path.abspath(args.mivo), "ticksub": os.path.abspath(args.ticksub)}
    def selected(label):
        return not args.filter or any(f in label for f in args.filter)

    all_tests, strays = find_tests(args.root)
    beginnings = load_beginnings(args.root)
    tests = [t for t in all_tests if selected(t.label)]
    passed = failed = 0
    for label, source in strays:
        if selected(label):
            print("FAIL %s: no test for it (%s is missing)" % (label, source))
            failed += 1
    for test in tests:
        if check(test, programs, args.update, beginnings):
            passed += 1
        else:
            failed += 1
    print("%d passed, %d failed" % (passed, failed))
    if passed + failed == 0:
        print("no test ran")
        return 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

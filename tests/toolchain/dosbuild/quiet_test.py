#!/usr/bin/env python3
"""The warnings of mivo-dos build come only at the faults they name: the C programs of
tests/compiler/golden, tests/compiler/exec and examples/ are compiled as a build compiles
them (one mivo run a file, with the C library's headers), and none gets a warning but those
listed in EXPECTED, which show one on purpose. The messages are those of the build (its
errors, which some golden programs have on purpose, are not looked at).

    quiet_test.py --mivo PATH
"""

import argparse
import contextlib
import io
import os
import re
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent.parent.parent
sys.path.insert(0, str(ROOT))
from mivodos.compile import compile_c  # noqa: E402
from mivodos.diagnostics import ReportedError  # noqa: E402
from mivodos.errors import BuildError  # noqa: E402

FOLDERS = ("tests/compiler/golden", "tests/compiler/exec", "examples")
# Programs that show a warning on purpose: the path under the tree -> the warnings' texts,
# each a part of one warning line, in order.
EXPECTED = {
    "tests/compiler/exec/escapes.c": ["\\r is the letter r in mivo's C"],
    "tests/compiler/exec/mainret.c": ["call exit(5) to end with status 5"],
    "tests/compiler/golden/driver/open_comment_at_end.c": ["this comment is not closed"],
    "tests/compiler/golden/expr/constants.c": ["the constant 70000 is cut to 16 bits"],
}
WARNING = re.compile(r"^\S+:\d+:\d+: warning: (.*)$", re.M)


def warnings_of(mivo, path, scratch):
    err = io.StringIO()
    try:
        with contextlib.redirect_stderr(err):
            compile_c(mivo, [path.name], [], os.path.join(scratch, "out.asm"),
                      cwd=str(path.parent), work=scratch)
    except (ReportedError, BuildError):
        pass
    return WARNING.findall(err.getvalue())


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--mivo", required=True)
    opts = ap.parse_args()
    mivo = os.path.abspath(opts.mivo)
    programs = sorted(p for folder in FOLDERS for p in (ROOT / folder).rglob("*.c"))
    failures = 0
    with tempfile.TemporaryDirectory(prefix="quiet-") as scratch:
        for path in programs:
            name = str(path.relative_to(ROOT))
            found = warnings_of(mivo, path, scratch)
            wanted = EXPECTED.get(name, [])
            if len(found) != len(wanted) or any(w not in f for w, f in zip(wanted, found)):
                failures += 1
                print(f"FAIL {name}: warnings {found}, expected {wanted}")
    if not programs:
        print("FAIL: no programs found")
        return 1
    print(f"{len(programs) - failures} of {len(programs)} programs as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

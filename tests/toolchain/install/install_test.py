#!/usr/bin/env python3
"""Installs the build into a temporary prefix and uses it from there: mivo-dos called
through a symbolic link on PATH builds and runs hello (.COM and .EXE) with the installed
compiler and compiled C library and nothing of the source tree; the manual pages render
without warnings.

    tests/toolchain/install/install_test.py --build BUILD_DIR [--cmake CMAKE]

Status 77 (a skip) when dosbox, nasm or man are missing, except under CI=true, where that is
a failure."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, ROOT)
from mivodos import VERSION  # noqa: E402

NEEDED = ("dosbox", "nasm", "ld", "ar", "objcopy", "nm", "man")
# The header comes from the installation (share/mivo/include).
HELLO = '#include <stdio.h>\nmain()\n{\n    fputs("Hello, world!\\n", stdout);\n}\n'
MAN_PAGES = ("mivo.1", "ticksub.1", "mivo-dos.1")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--cmake", default="cmake")
    opts = ap.parse_args()
    missing = [t for t in NEEDED if shutil.which(t) is None]
    if missing:
        ci = os.environ.get("CI") == "true"
        print(f"{'FAIL' if ci else 'SKIP'}: the installation test needs {', '.join(missing)}")
        return 1 if ci else 77
    failures = []

    def check(condition, what, detail=b""):
        if not condition:
            text = detail.decode("latin-1") if isinstance(detail, bytes) else str(detail)
            failures.append(f"{what}\n{text}")

    with tempfile.TemporaryDirectory(prefix="mivo-install-") as tmp:
        prefix = os.path.join(tmp, "prefix")
        proc = subprocess.run([opts.cmake, "--install", opts.build, "--prefix", prefix],
                              stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if proc.returncode != 0:
            print("FAIL: cmake --install\n" + proc.stdout.decode("latin-1"))
            return 1
        for part in ("bin/mivo", "bin/ticksub", "bin/mivo-dos", "share/mivo/lib/libmivo.a",
                     "share/mivo/lib/libmivo-no.a", "share/mivo/include/stdio.h",
                     "share/mivo/runtime/mivort.asm", "share/mivo/python/mivodos/masm2nasm.py"):
            check(os.path.isfile(os.path.join(prefix, part)), f"not installed: {part}")
        # mivo-dos through a symbolic link, with a PATH that holds neither the build nor
        # the installed bin folder: it finds its parts from its own resolved location.
        on_path = os.path.join(tmp, "on-path")
        os.mkdir(on_path)
        os.symlink(os.path.join(prefix, "bin", "mivo-dos"), os.path.join(on_path, "mivo-dos"))
        env = dict(os.environ, PATH=on_path + os.pathsep + "/usr/local/bin:/usr/bin:/bin")
        env.pop("MIVO", None)
        work = os.path.join(tmp, "work")
        os.mkdir(work)
        with open(os.path.join(work, "hello.c"), "w") as f:
            f.write(HELLO)

        def mivo_dos(*args):
            return subprocess.run(["mivo-dos"] + list(args), cwd=work, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=300)

        proc = mivo_dos("--help")
        check(proc.returncode == 0 and b"usage: mivo-dos" in proc.stdout, "--help", proc.stderr)
        guide = os.path.join(prefix, "share", "doc", "mivo", "language.md")
        with open(os.path.join(ROOT, "docs", "language.md"), "rb") as f:
            check(os.path.isfile(guide) and open(guide, "rb").read() == f.read(),
                  "the language guide is not installed", guide)
        check(guide.encode() in proc.stdout.replace(b"\n", b""),
              "mivo-dos --help does not name the installed guide", proc.stdout)
        proc = mivo_dos("--version")
        check(proc.stdout == f"mivo-dos {VERSION}\n".encode(), "--version", proc.stdout)
        proc = mivo_dos("run", "-v", "hello.c")
        check((proc.returncode, proc.stdout) == (0, b"Hello, world!\r\n"), "run hello.c",
              proc.stdout + proc.stderr)
        log = proc.stderr.decode("latin-1")
        check(os.path.join(prefix, "share", "mivo", "lib", "libmivo.a") in log,
              "the installed C library is not the one linked", log)
        check("compiling it" not in log, "the C library was compiled again", log)
        check(ROOT not in log, "the installed mivo-dos uses the source tree", log)
        proc = mivo_dos("build", "hello.c", "-o", "HELLO.EXE")
        check(proc.returncode == 0, "build HELLO.EXE", proc.stderr)
        proc = mivo_dos("run", "HELLO.EXE")
        check((proc.returncode, proc.stdout) == (0, b"Hello, world!\r\n"), "run HELLO.EXE",
              proc.stdout + proc.stderr)
        for page in MAN_PAGES:
            path = os.path.join(prefix, "share", "man", "man1", page)
            proc = subprocess.run(["man", "--warnings", "-l", path], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE,
                                  env=dict(os.environ, MANWIDTH="80", LC_ALL="C"))
            check(proc.returncode == 0 and proc.stdout.strip() and not proc.stderr,
                  f"man -l {page}", proc.stderr)
            check(b"share/doc/mivo/language.md" in proc.stdout,
                  f"{page} does not name the language guide", proc.stdout[-400:])

    for f in failures:
        print("FAIL: " + f)
    print("install test " + ("failed" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

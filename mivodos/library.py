"""The C library and the run-time library, compiled once and reused by every build.

The compiled library is a folder with:
- libmivo.a: every .c file of the C library compiled by mivo on its own, one object file
  named after it, archived with ar so that ld takes only the modules a program refers to;
- libmivo-no.a: the same compiled with -no (no peephole optimization), for builds with -no;
- libmivo-O.a: the same with every rule of the optimizing pass (optimize.py), for builds
  with -O (a build with only some of the rules compiles its own copy);
- mivort.o and mivort-exe.o: the run-time library assembled for a .COM and for a .EXE program;
- build-id: the library's build id (build_id), which every object of `mivo-dos build -c`
  records, so that an object compiled against another build of the library is not linked.

`mivo-dos library DIR` writes it (the build does, with the project's mivo). A build takes it
from beside the compiler (build tree) or from the installation. In the source tree a library
older than its sources, the compiler or the translator is not used: the build brings the
one beside the compiler up to date first, or, where it cannot write, compiles what it needs
itself.
"""

import fcntl
import hashlib
import os
import re
import subprocess
from pathlib import Path

from . import VERSION
from . import optimize as optpass
from .assemble import assemble
from .compile import compile_c
from .errors import BuildError
from .paths import libc_sources
from .process import run

ARCHIVES = {True: "libmivo.a", False: "libmivo-no.a"}  # by optimize
OPT_ARCHIVE = "libmivo-O.a"  # mivo's peephole optimizer and every rule of optimize.py
RUNTIMES = {False: "mivort.o", True: "mivort-exe.o"}  # by exe
BUILD_ID = "build-id"
_ids = {}  # build ids computed in this run, by compiler


def build_id(layout, mivo):
    """The build id of the C library a build with this compiler links: in the source tree a
    digest of what the library is made from (mivo-dos's version, the compiler, the C
    library's sources and headers, the run-time library, the translator), installed the one
    recorded beside the compiled library when it was written."""
    if layout.installed:
        try:
            with open(layout.compiled_lib / BUILD_ID, encoding="ascii") as f:
                return f.read().strip()
        except (OSError, UnicodeDecodeError):
            return "unknown"
    key = os.path.abspath(mivo)
    if key not in _ids:
        digest = hashlib.sha256(f"mivo-dos {VERSION}\n".encode())
        for path in sorted(layout.library_inputs() + [Path(mivo)], key=lambda p: p.name):
            digest.update(f"{path.name}\n".encode())
            with open(path, "rb") as f:
                data = f.read()
            digest.update(f"{len(data)}\n".encode() + data)
        _ids[key] = digest.hexdigest()[:32]
    return _ids[key]


def compile_archive(layout, mivo, optimize, work, archive, log=None, rules=None):
    """Compiles every module of the C library into work and archives them in archive.
    rules: the rules of the optimizing pass to run over each module (None: no pass)."""
    if layout.libc_dir is None:
        raise BuildError("the compiled C library is missing from the installation")
    os.makedirs(work, exist_ok=True)
    objects = []
    asms = []
    for source in libc_sources(layout.libc_dir):
        stem = os.path.splitext(source)[0]
        asm = os.path.join(work, stem.upper() + ".ASM")
        compile_c(mivo, [source], [] if optimize else ["-no"], asm, cwd=str(layout.libc_dir))
        asms.append((stem, asm))
    if rules is not None:
        texts = {}
        for stem, asm in asms:
            with open(asm, encoding="latin-1", newline="") as f:
                texts[stem] = f.read()
        names = set()
        for text in texts.values():
            names.update(re.findall(r"^PUBLIC\s+(\S+)", text, re.M))
        cl_free = names - optpass.LIBRARY_CL_READERS
        for stem, asm in asms:
            with open(asm, "w", encoding="latin-1", newline="") as f:
                f.write(optpass.optimize_text(texts[stem], rules, cl_free))
    for stem, asm in asms:
        objects.append(assemble(asm, os.path.join(work, stem + ".o"), log=log,
                                compact=True))
    if os.path.exists(archive):
        os.remove(archive)
    run(["ar", "rcs", archive] + objects, "ar", log=log)
    return archive


def write_library(layout, mivo, out_dir, log=None):
    """Writes the whole compiled library into out_dir (mivo-dos library)."""
    out_dir = Path(out_dir)
    out_dir.mkdir(parents=True, exist_ok=True)
    for optimize, name in ARCHIVES.items():
        work = out_dir / ("modules" if optimize else "modules-no")
        compile_archive(layout, mivo, optimize, str(work), str(out_dir / (name + ".new")), log)
        os.replace(out_dir / (name + ".new"), out_dir / name)
    work = out_dir / "modules-O"
    compile_archive(layout, mivo, True, str(work), str(out_dir / (OPT_ARCHIVE + ".new")), log,
                    rules=set(optpass.rule_names()))
    os.replace(out_dir / (OPT_ARCHIVE + ".new"), out_dir / OPT_ARCHIVE)
    for exe, name in RUNTIMES.items():
        assemble(layout.runtime_asm, str(out_dir / name), exe=exe, log=log, compact=True)
    with open(out_dir / (BUILD_ID + ".new"), "w", encoding="ascii") as f:
        f.write(build_id(layout, mivo) + "\n")
    os.replace(out_dir / (BUILD_ID + ".new"), out_dir / BUILD_ID)


def up_to_date(layout, path, mivo):
    """Whether a compiled file exists and is newer than what it is made from."""
    try:
        made = os.path.getmtime(path)
    except OSError:
        return False
    if layout.installed:
        return True
    inputs = layout.library_inputs() + [Path(mivo)]
    return all(os.path.getmtime(p) <= made for p in inputs)


def refresh(layout, mivo, lib_dir, log=None):
    """In a build tree, brings the compiled library beside the compiler up to date: once,
    under a lock, for all the builds that find it out of date at the same time. False when
    that cannot be done there (installed, or the folder cannot be written)."""
    if layout.installed:
        return False
    names = list(ARCHIVES.values()) + [OPT_ARCHIVE] + list(RUNTIMES.values()) + [BUILD_ID]
    try:
        lib_dir.mkdir(exist_ok=True)
        with open(lib_dir / ".lock", "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not all(up_to_date(layout, lib_dir / n, mivo) for n in names):
                if log:
                    log(f"the compiled C library in {lib_dir} is out of date: compiling it")
                write_library(layout, mivo, lib_dir, log)
    except OSError:
        return False
    return True


def for_build(layout, mivo, optimize, exe, with_libc, work, log=None, rules=None):
    """The library files a build links after its own modules: [C library archive] and the
    run-time object. Compiled ones are used when they are up to date; in a build tree they
    are brought up to date first; else what is needed is made in work. rules: those of the
    optimizing pass (-O), None without it; the C library for -O is always compiled with
    mivo's peephole optimizer, and one for only some of the rules is made in work."""
    files = []
    if mivo is None:  # only .asm modules and no C library: nothing compiled to reuse
        return [assemble(layout.runtime_asm, os.path.join(work, RUNTIMES[exe]), exe=exe, log=log,
                         compact=True)]
    lib_dir = layout.library_dir(mivo)
    if rules is not None:
        optimize = True
    if rules is not None and set(rules) != set(optpass.rule_names()) and with_libc:
        if log:
            log("the C library with only the rules asked for: compiling it")
        files.append(compile_archive(layout, mivo, True, os.path.join(work, "libc"),
                                     os.path.join(work, OPT_ARCHIVE), log, rules=rules))
        with_libc = False
    archive = lib_dir / (OPT_ARCHIVE if rules is not None else ARCHIVES[optimize])
    runtime = lib_dir / RUNTIMES[exe]
    wanted = [archive, runtime] if with_libc else [runtime]
    if not all(up_to_date(layout, p, mivo) for p in wanted):
        refresh(layout, mivo, lib_dir, log)
    if with_libc:
        if up_to_date(layout, archive, mivo):
            files.append(str(archive))
        else:
            if log:
                log(f"no up-to-date compiled C library in {lib_dir}: compiling it")
            files.append(compile_archive(layout, mivo, optimize, os.path.join(work, "libc"),
                                         os.path.join(work, archive.name), log, rules=rules))
    if up_to_date(layout, runtime, mivo):
        files.append(str(runtime))
    else:
        files.append(assemble(layout.runtime_asm, os.path.join(work, RUNTIMES[exe]), exe=exe,
                              log=log, compact=True))
    return files


def library_functions(archive):
    """The global names of the code of a compiled C library (nm's R and T symbols)."""
    try:
        out = subprocess.run(["nm", "--defined-only", str(archive)], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=60).stdout.decode("latin-1")
    except (OSError, subprocess.TimeoutExpired):
        return set()
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in ("R", "T"):
            names.add(parts[2])
    return names

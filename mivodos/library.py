"""The C library and the run-time library, compiled once and reused by every build.

The compiled library is a folder with:
- libmivo.a: every .c file of the C library compiled by mivo on its own, one object file
  named after it, archived with ar so that ld takes only the modules a program refers to;
- libmivo-no.a: the same compiled with -no (no peephole optimization), for builds with -no;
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
from pathlib import Path

from . import VERSION
from .assemble import assemble
from .compile import compile_c
from .errors import BuildError
from .paths import libc_sources
from .process import run

ARCHIVES = {True: "libmivo.a", False: "libmivo-no.a"}  # by optimize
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


def compile_archive(layout, mivo, optimize, work, archive, log=None):
    """Compiles every module of the C library into work and archives them in archive."""
    if layout.libc_dir is None:
        raise BuildError("the compiled C library is missing from the installation")
    os.makedirs(work, exist_ok=True)
    objects = []
    for source in libc_sources(layout.libc_dir):
        stem = os.path.splitext(source)[0]
        asm = os.path.join(work, stem.upper() + ".ASM")
        compile_c(mivo, [source], [] if optimize else ["-no"], asm, cwd=str(layout.libc_dir))
        objects.append(assemble(asm, os.path.join(work, stem + ".o"), log=log))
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
    for exe, name in RUNTIMES.items():
        assemble(layout.runtime_asm, str(out_dir / name), exe=exe, log=log)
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
    names = list(ARCHIVES.values()) + list(RUNTIMES.values()) + [BUILD_ID]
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


def for_build(layout, mivo, optimize, exe, with_libc, work, log=None):
    """The library files a build links after its own modules: [C library archive] and the
    run-time object. Compiled ones are used when they are up to date; in a build tree they
    are brought up to date first; else what is needed is made in work."""
    files = []
    if mivo is None:  # only .asm modules and no C library: nothing compiled to reuse
        return [assemble(layout.runtime_asm, os.path.join(work, RUNTIMES[exe]), exe=exe, log=log)]
    lib_dir = layout.library_dir(mivo)
    archive = lib_dir / ARCHIVES[optimize]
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
                                         os.path.join(work, ARCHIVES[optimize]), log))
    if up_to_date(layout, runtime, mivo):
        files.append(str(runtime))
    else:
        files.append(assemble(layout.runtime_asm, os.path.join(work, RUNTIMES[exe]), exe=exe,
                              log=log))
    return files

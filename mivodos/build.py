"""The build: the program's C files compiled by mivo in one run (one module), each .asm file a
module of its own, every module translated and assembled, then linked after them the C
library and, last, the run-time library, into a .COM or .EXE program."""

import os
import shutil
import sys
from pathlib import Path

from . import library, lifetime
from .assemble import assemble
from .compile import TRANSLATE_ERROR, compile_c, translate_error
from .diagnostics import ReportedError
from .errors import BuildError
from .link import link, write_program
from .linkmsg import Module


def is_asm(name):
    return name.lower().endswith(".asm")


def is_exe(name):
    return name.lower().endswith(".exe")


def default_output(sources):
    """HELLO.COM for hello.c: the first source's base name in upper case, in the current
    directory."""
    return os.path.splitext(os.path.basename(sources[0]))[0].upper() + ".COM"


def asm_error(asm_path, err):
    """The translator's error in one of the user's .asm modules as a C diagnostic is shown:
    FILE:LINE: error: MESSAGE, then the line as it stands in the file."""
    m = TRANSLATE_ERROR.match(str(err))
    if not m or m.group(1) != str(asm_path):
        return err
    number = int(m.group(2))
    try:
        with open(asm_path, "rb") as f:
            lines = f.read().decode("latin-1").splitlines()
    except OSError:
        return err
    text = lines[number - 1] if 0 < number <= len(lines) else ""
    sys.stderr.write(f"{asm_path}:{number}: error: {m.group(3)}\n{text}\n")
    return ReportedError()


def build(opts, layout, log=None):
    """Builds the program that opts describe (the options of mivo-dos build); returns the
    name of the program file."""
    c_files = [s for s in opts.sources if not is_asm(s)]
    asm_files = [s for s in opts.sources if is_asm(s)]
    out = opts.output or default_output(opts.sources)
    exe = is_exe(out)
    for s in opts.sources:
        if not os.path.isfile(s):
            raise BuildError(f"{s}: no such file")
    for written in (out, opts.map if isinstance(opts.map, str) else None):
        folder = os.path.dirname(written) if written else ""
        if folder and not os.path.isdir(folder):
            raise BuildError(f"cannot write {written}: there is no folder {folder}")
    mivo = layout.find_mivo(opts.mivo) if c_files or not opts.nolib else None
    work = opts.keep or lifetime.scratch("build")
    try:
        os.makedirs(work, exist_ok=True)
    except OSError as err:
        raise BuildError(f"--keep {work}: {err.strerror}")
    try:
        objects, modules = [], []  # modules: the objects as linkmsg names them

        def module_object(name):
            stem = os.path.splitext(os.path.basename(name))[0]
            return os.path.join(work, f"{len(objects):02d}_{stem}.o")

        if c_files:
            prog_asm = os.path.join(work, os.path.splitext(os.path.basename(c_files[0]))[0].upper()
                                    + ".ASM")
            mivo_options = (["-no"] if opts.no_optimize else []) + \
                           ([f"-l{opts.listing}"] if opts.listing is not None else [])
            if log:
                log(" ".join(["mivo"] + c_files + mivo_options))
            program = compile_c(mivo, c_files, mivo_options, prog_asm, work=work,
                                header_dir=str(layout.include_dir))
            if log and program.banner:
                log(program.banner.rstrip("\n"), raw=True)
            try:
                objects.append(assemble(prog_asm, module_object(prog_asm), exe=exe,
                                        generated=opts.keep is None, log=log))
            except BuildError as err:
                raise translate_error(program, err, prog_asm)
            modules.append(Module(objects[-1], "the program", program))
        for a in asm_files:
            try:
                objects.append(assemble(a, module_object(a), exe=exe, log=log))
            except BuildError as err:
                raise asm_error(a, err)
            modules.append(Module(objects[-1], a))
        # The C library, then the run-time library last: its DATA ends where the heap begins.
        objects += library.for_build(layout, mivo, not opts.no_optimize, exe, not opts.nolib,
                                     work, log)
        elf = os.path.join(work, "prog.elf")
        map_path = None
        if opts.map:
            map_path = opts.map if isinstance(opts.map, str) else \
                str(Path(out).with_suffix(".MAP"))  # a name: set by mivo-dos run
        modules += [Module(o, "the C library" if o.endswith(".a") else "the run-time library")
                    for o in objects[len(modules):]]
        link(objects, layout.linker_script(exe), elf, map_path, log=log, modules=modules)
        if map_path is not None and opts.keep is None:
            # The modules of the build's folder by their own names: the folder is gone.
            with open(map_path, encoding="latin-1") as f:
                text = f.read()
            with open(map_path, "w", encoding="latin-1") as f:
                f.write(text.replace(work + os.sep, ""))
        write_program(elf, out, exe, work, log=log)
    finally:
        if opts.keep is None:
            shutil.rmtree(work, ignore_errors=True)
    if log:
        log(f"wrote {out} ({os.path.getsize(out)} bytes)")
    return out

"""The build: the program's C files compiled by mivo in one run (one module), each .asm file a
module of its own, every module translated and assembled, then linked after them the C
library and, last, the run-time library, into a .COM or .EXE program."""

import os
import re
import shutil
import sys
import tempfile
from pathlib import Path

from . import library, optimize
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


def optimized(prog_asm, rules, cl_free, log=None):
    """Runs the optimizing pass over the program's assembly: NAME-O.ASM beside NAME.ASM."""
    out = os.path.splitext(prog_asm)[0] + "-O.ASM"
    if log:
        log(f"optimize {prog_asm} ({','.join(r for r in optimize.rule_names() if r in rules)})")
    with open(prog_asm, encoding="latin-1", newline="") as f:
        text = f.read()
    with open(out, "w", encoding="latin-1", newline="") as f:
        f.write(optimize.optimize_text(text, rules, cl_free))
    return out


def program_cl_free(opts, layout, mivo, asm_files):
    """The external functions the program's calls may take as not reading CL: the C
    library's (by the compiled library's symbols) less those CONTRACT.md lists as reading
    it, and less every name one of the program's own .asm modules makes PUBLIC."""
    if opts.nolib or mivo is None:
        return set()
    lib_dir = layout.library_dir(mivo)
    names = set()
    for name in (library.OPT_ARCHIVE, library.ARCHIVES[True]):
        if (lib_dir / name).exists():
            names = library.library_functions(lib_dir / name)
            break
    for a in asm_files:
        try:
            with open(a, encoding="latin-1") as f:
                names -= set(re.findall(r"^\s*PUBLIC\s+([^\s;]+)", f.read(), re.M | re.I))
        except OSError:
            pass
    return names - optimize.LIBRARY_CL_READERS


def check_unoptimized(prog_asm, exe, work, program, err):
    """A failed assembly of the optimized text: when mivo's own text assembles, the fault
    is the pass's, and the message says so."""
    try:
        assemble(prog_asm, os.path.join(work, "unoptimized.o"), exe=exe)
    except BuildError:
        return
    raise BuildError(f"the optimizing pass (-O) wrote assembly that does not assemble: {err}\n"
                     "(build without -O, or find the rule with -O=RULE,RULE...; "
                     "--keep DIR keeps the files)")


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
    work = opts.keep or tempfile.mkdtemp(prefix="mivo-dos-")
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
            rules = getattr(opts, "rules", None)
            source_asm = prog_asm
            if rules is not None:
                source_asm = optimized(prog_asm, rules, program_cl_free(opts, layout, mivo,
                                                                      asm_files), log)
            try:
                objects.append(assemble(source_asm, module_object(prog_asm), exe=exe,
                                        generated=opts.keep is None, log=log))
            except BuildError as err:
                if source_asm != prog_asm:
                    check_unoptimized(prog_asm, exe, work, program, err)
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
                                     work, log, rules=getattr(opts, "rules", None))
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

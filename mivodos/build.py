"""The build: the program's C files compiled by mivo in one run (one module), each .asm file a
module of its own, every module translated and assembled, then linked after them the C
library and, last, the run-time library, into a .COM or .EXE program."""

import os
import re
import shutil
import sys
from pathlib import Path

from . import library, lifetime, optimize
from .assemble import assemble
from .compile import TRANSLATE_ERROR, compile_c, translate_error
from .diagnostics import ReportedError
from .errors import BuildError
from .link import link, write_file, write_program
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


# The files of a --keep folder that mivo-dos wrote, one name a line; a folder that holds
# other files is not used, so that the build overwrites nothing of the user's.
KEEP_LIST = ".mivo-dos-keep"
KEEP_LIST_HEADER = "# mivo-dos/--keep: the files that mivo-dos wrote in this folder\n"
WORK_STEM_CHARS = 40


def work_stem(name):
    """The base name of a source without its extension, as the work files named after it
    take it: letters, digits and '.+-_' (any other character one '_'), at most
    WORK_STEM_CHARS of them, so that every name the user's file system takes gives work
    names that it takes too, and that no tool reads as anything but a name."""
    stem = os.path.splitext(os.path.basename(name))[0]
    return re.sub(r"[^\w.+-]", "_", stem, flags=re.ASCII)[:WORK_STEM_CHARS] or "_"


def same_file(a, b):
    """Whether the names a and b are one file (through links, however written)."""
    try:
        return os.path.samefile(a, b)
    except OSError:
        return os.path.realpath(a) == os.path.realpath(b)


def refuse_overwrite(written, option, files, role):
    """A BuildError when written (the program, option -o, or the link map, --map) is one of
    files ((path, name in messages) pairs): a program's own files are never written over."""
    for path, name in files:
        if same_file(written, path):
            raise BuildError(f"{option} would overwrite {name}, {role}")


def prepare_keep(folder, spared):
    """Makes --keep's folder ready: a new one, an empty one, or one that holds only files
    mivo-dos wrote there (the KEEP_LIST file names them). An earlier build's files are
    removed, save spared (this build's program and link map, replaced when they are
    complete)."""
    try:
        os.makedirs(folder, exist_ok=True)
        entries = os.listdir(folder)
        ours = set()
        if KEEP_LIST in entries:
            with open(os.path.join(folder, KEEP_LIST), encoding="utf-8",
                      errors="surrogateescape") as f:
                ours = {n for n in f.read().split("\n") if n and "/" not in n}
        foreign = sorted(e for e in entries if e != KEEP_LIST and e not in ours)
        if foreign:
            shown = ", ".join(foreign[:3]) + (", ..." if len(foreign) > 3 else "")
            raise BuildError(f"--keep {folder}: the folder holds files that mivo-dos did not "
                             f"write ({shown}); name a new folder, an empty one or one that "
                             "--keep wrote")
        for e in entries:
            path = os.path.join(folder, e)
            if e == KEEP_LIST or any(same_file(path, s) for s in spared):
                continue
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path)
            else:
                os.unlink(path)
    except OSError as err:
        raise BuildError(f"--keep {folder}: {err.strerror}")


def list_keep(folder):
    """Names the files of the --keep folder as mivo-dos's, for the next build there."""
    try:
        names = sorted(e for e in os.listdir(folder) if e != KEEP_LIST and "\n" not in e)
        with open(os.path.join(folder, KEEP_LIST), "w", encoding="utf-8",
                  errors="surrogateescape") as f:
            f.write(KEEP_LIST_HEADER + "".join(n + "\n" for n in names))
    except OSError:
        pass  # the next build there then says which files it does not know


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
        assemble(prog_asm, os.path.join(work, "unoptimized.o"), exe=exe, compact=True)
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
    map_path = None
    if opts.map:
        map_path = opts.map if isinstance(opts.map, str) else \
            str(Path(out).with_suffix(".MAP"))  # a name: set by mivo-dos run
    for written in (out, map_path):
        folder = os.path.dirname(written) if written else ""
        if folder and not os.path.isdir(folder) and not (
                opts.keep is not None and same_file(folder, opts.keep)):  # --keep makes it
            raise BuildError(f"cannot write {written}: there is no folder {folder}")
    sources = [(s, s) for s in opts.sources]
    refuse_overwrite(out, f"-o {out}", sources, "one of the program's sources")
    if map_path is not None:
        refuse_overwrite(map_path, "--map", sources, "one of the program's sources")
        if same_file(map_path, out):
            raise BuildError(f"-o {out} is where --map writes the link map: name the program "
                             "otherwise")
    mivo = layout.find_mivo(opts.mivo) if c_files or not opts.nolib else None
    if opts.keep is not None:
        work = opts.keep
        prepare_keep(work, [p for p in (out, map_path) if p is not None])
    else:
        work = lifetime.scratch("build")
    try:
        objects, modules = [], []  # modules: the objects as linkmsg names them

        def module_object(name):
            return os.path.join(work, f"{len(objects):02d}_{work_stem(name)}.o")

        if c_files:
            prog_asm = os.path.join(work, work_stem(c_files[0]).upper() + ".ASM")
            mivo_options = (["-no"] if opts.no_optimize else []) + \
                           ([f"-l{opts.listing}"] if opts.listing is not None else [])
            if log:
                log(" ".join(["mivo"] + c_files + mivo_options))
            program = compile_c(mivo, c_files, mivo_options, prog_asm, work=work,
                                header_dir=str(layout.include_dir))
            headers = program.layout.files_read()
            refuse_overwrite(out, f"-o {out}", headers, "a header the program includes")
            if map_path is not None:
                refuse_overwrite(map_path, "--map", headers, "a header the program includes")
            if log and program.banner:
                log(program.banner.rstrip("\n"), raw=True)
            rules = getattr(opts, "rules", None)
            source_asm = prog_asm
            if rules is not None:
                source_asm = optimized(prog_asm, rules, program_cl_free(opts, layout, mivo,
                                                                      asm_files), log)
            try:
                objects.append(assemble(source_asm, module_object(prog_asm), exe=exe,
                                        generated=opts.keep is None, log=log, compact=True))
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
        work_map = os.path.join(work, "prog.map") if map_path is not None else None
        modules += [Module(o, "the C library" if o.endswith(".a") else "the run-time library")
                    for o in objects[len(modules):]]
        link(objects, layout.linker_script(exe), elf, work_map, log=log, modules=modules)
        if map_path is not None:
            with open(work_map, encoding="latin-1") as f:
                text = f.read()
            if opts.keep is None:  # the modules of the build's folder by their own names
                text = text.replace(work + os.sep, "")
            # The map first: a build that fails at it leaves the program as it was.
            write_file(map_path, text.encode("latin-1"))
        write_program(elf, out, exe, work, log=log)
    finally:
        if opts.keep is None:
            shutil.rmtree(work, ignore_errors=True)
        else:
            list_keep(work)
    if log:
        log(f"wrote {out} ({os.path.getsize(out)} bytes)")
    return out

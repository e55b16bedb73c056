"""The build: each C file compiled by a mivo run of its own into a module, as each .asm file
is one, every module translated and assembled; objects of an earlier `build -c` checked and
taken as they are; then all of them linked, after them the C library and, last, the run-time
library, into a .COM or .EXE program. With -c, each C and .asm file becomes an object file
(objects.py) and nothing is linked; -MD writes the make rule of what each output was made
from."""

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
from .linkmsg import Module, check_kinds, symbol_places
from .objects import ObjectFile, add_marker, dependency_rule, marker


def is_asm(name):
    return name.lower().endswith(".asm")


def is_object(name):
    return name.lower().endswith(".o")


def is_exe(name):
    return name.lower().endswith(".exe")


def default_output(sources, keep_case=False):
    """HELLO.COM for hello.c: the first source's base name in upper case, in the current
    directory; with keep_case the name as it is, .com in lower case (hello.com)."""
    stem = os.path.splitext(os.path.basename(sources[0]))[0]
    return stem + ".com" if keep_case else stem.upper() + ".COM"


def object_name(source):
    """The object file that -c writes for a source: its base name with .o, in the current
    directory (prog.c gives prog.o)."""
    return os.path.splitext(os.path.basename(source))[0] + ".o"


def map_name(out):
    """The link map beside the program: NAME.MAP, or NAME.map for a program name whose
    extension is in lower case."""
    path = Path(out)
    return str(path.with_suffix(".map" if path.suffix.islower() else ".MAP"))


def dependency_file(opts, output):
    """Where the make rule for output goes: -MF's file, else beside output with .d."""
    return opts.dep_file or os.path.splitext(output)[0] + ".d"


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
                names -= defined_names(f.read())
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


class Work:
    """The files of one build in its folder (temporary, or --keep's), named after the
    sources so that every name is one that each tool takes."""

    def __init__(self, folder):
        self.folder = folder
        self.count = 0
        self.asm_names = set()
        self.cl_free = None  # for -O: the external functions known not to read CL

    def object_path(self, name):
        path = os.path.join(self.folder, f"{self.count:02d}_{work_stem(name)}.o")
        self.count += 1
        return path

    def asm_path(self, source):
        stem = work_stem(source).upper()
        name = stem + ".ASM"
        if name.lower() in self.asm_names:
            name = f"{self.count:02d}_{name}"
        self.asm_names.add(name.lower())
        return os.path.join(self.folder, name)


class Compiled:
    """One source compiled: module (linkmsg.Module), headers ((path, name) of each file it
    includes), nasm (the translated text's file)."""

    def __init__(self, module, headers, nasm):
        self.module, self.headers, self.nasm = module, headers, nasm


def compile_source(source, opts, layout, mivo, work, exe, log, cl_free=None):
    """Compiles a C file (a mivo run of its own) or assembles an .asm file into an object in
    the work folder. The errors are written to standard error and ReportedError raised.
    cl_free: for -O, the external functions taken as not reading CL (program_cl_free's
    when None)."""
    if is_asm(source):
        obj = work.object_path(source)
        try:
            assemble(source, obj, exe=exe, log=log)
        except BuildError as err:
            raise asm_error(source, err)
        with open(source, "rb") as f:
            text = f.read().decode("latin-1")
        nasm = os.path.splitext(obj)[0] + ".nasm"
        return Compiled(Module(obj, source, text, names=[nasm]), [], nasm)
    return finish_c(run_mivo(source, opts, mivo, layout, work, log), opts, layout, mivo,
                    work, exe, log, cl_free)


class MivoRun:
    """A C file that mivo has compiled: source, program (compile.Program), asm (its
    assembly's file)."""

    def __init__(self, source, program, asm):
        self.source, self.program, self.asm = source, program, asm


def run_mivo(source, opts, mivo, layout, work, log):
    """The mivo run of a C file, into NAME.ASM in the work folder."""
    asm = work.asm_path(source)
    mivo_options = (["-no"] if opts.no_optimize else []) + \
                   ([f"-l{opts.listing}"] if opts.listing is not None else [])
    if log:
        log(" ".join(["mivo", source] + mivo_options))
    record = getattr(opts, "record", None)  # --listing-json: each C file's Program
    try:
        program = compile_c(mivo, [source], mivo_options, asm, work=work.folder,
                            header_dir=str(layout.include_dir))
    except ReportedError as err:
        if record:
            record(source, err.program, None)
        raise
    if log and program.banner:
        log(program.banner.rstrip("\n"), raw=True)
    return MivoRun(source, program, asm)


def finish_c(run, opts, layout, mivo, work, exe, log, cl_free=None):
    """A compiled C file's object: its assembly (through -O's pass when asked) assembled."""
    source, program, asm = run.source, run.program, run.asm
    obj = work.object_path(asm)
    rules = getattr(opts, "rules", None)
    source_asm = asm
    if rules is not None:
        if cl_free is None:
            if work.cl_free is None:
                work.cl_free = program_cl_free(opts, layout, mivo,
                                               [s for s in opts.sources if is_asm(s)])
            cl_free = work.cl_free
        source_asm = optimized(asm, rules, cl_free, log)
    record = getattr(opts, "record", None)
    if record:
        record(source, program, source_asm)
    try:
        assemble(source_asm, obj, exe=exe, generated=opts.keep is None, log=log, compact=True)
    except BuildError as err:
        if source_asm != asm:
            check_unoptimized(asm, exe, work.folder, program, err)
        raise translate_error(program, err, asm)
    nasm = os.path.splitext(obj)[0] + ".nasm"
    module = Module(obj, source, program.asm_text, symbol_places(program), names=[nasm])
    return Compiled(module, program.layout.files_read(), nasm)


def defined_names(text):
    """The names an assembly text makes PUBLIC."""
    return set(re.findall(r"^\s*PUBLIC\s+([^\s;]+)", text, re.M | re.I))


def external_names(text):
    """The names an assembly text declares EXTRN."""
    return set(re.findall(r"^\s*EXTRN\s+([^\s:;,]+)", text, re.M | re.I))


def take_object(path, library_id, work):
    """An object of an earlier build -c, checked (objects.ObjectFile), copied into the work
    folder (where every object has a name that each tool takes)."""
    found = ObjectFile(path, library_id)
    obj = work.object_path(path)
    shutil.copyfile(path, obj)
    module = Module(obj, found.source, found.asm_text,
                    found.places if found.kind == "c" else None, names=[found.nasm])
    module.assumes = found.assumes
    module.path = path
    return module


def check_assumptions(modules):
    """An object of build -c -O took some external functions for the C library's, which do
    not read CL (their callers' MOV CL,n gone): refused when another module of the program
    defines one of them that reads CL."""
    readers = {}  # id of a module: its own_cl_readers, found once
    for m in modules:
        for name in sorted(getattr(m, "assumes", ())):
            if not readers:
                readers = {id(o): own_cl_readers(o) for o in modules}
            other = next((o for o in modules if o is not m and name in readers[id(o)]), None)
            if other is not None:
                raise BuildError(
                    f"{m.path}: compiled with -O, which took {name[1:]} for the C library's "
                    f"function, but {getattr(other, 'path', other.label)} defines it: "
                    f"compile {m.label} again "
                    "without -O, or build it with the program's other files in one command")


def own_cl_readers(module):
    """The functions a module of the program defines that may read CL at their entry: those
    the pass finds so in a C module, every one of an .asm module."""
    names = defined_names(module.asm_text)
    if module.places is not None:
        names &= optimize.cl_readers(module.asm_text)
    return names


def headers_for_rule(opts, layout, headers):
    """The names of the headers for a make rule: all of them (-MD), or without the C
    library's (-MMD)."""
    names = []
    library_dir = os.path.realpath(layout.include_dir) + os.sep
    for path, name in headers:
        if opts.deps == "user" and os.path.realpath(path).startswith(library_dir):
            continue
        if name not in names:
            names.append(name)
    return names


def write_rule(opts, layout, output, sources, headers):
    """Writes the make rule of output, made from sources ((path, name) pairs) and headers;
    never over one of them."""
    rule_file = dependency_file(opts, output)
    option = f"-MF {rule_file}" if opts.dep_file else f"the make rule {rule_file}"
    refuse_overwrite(rule_file, option, sources, "one of the sources")
    refuse_overwrite(rule_file, option, headers, "a header the source includes")
    rule = dependency_rule(output, [n for _, n in sources] +
                           headers_for_rule(opts, layout, headers), phony=opts.phony)
    write_file(rule_file, rule.encode("utf-8", "surrogateescape"))


def prepare_work(opts, spared):
    if opts.keep is not None:
        prepare_keep(opts.keep, spared)
        return opts.keep
    return lifetime.scratch("build")


def finish_work(opts, folder):
    if opts.keep is None:
        shutil.rmtree(folder, ignore_errors=True)
    else:
        list_keep(folder)


def defaults(opts):
    """The options of build that mivo-dos run does not have."""
    for name, value in (("compile_only", False), ("deps", None), ("dep_file", None),
                        ("phony", False), ("keep_case", False)):
        if not hasattr(opts, name):
            setattr(opts, name, value)


def compile_only(opts, layout, log):
    """build -c: each C and .asm file into its object file; returns their names."""
    targets = [(s, opts.output or object_name(s)) for s in opts.sources]
    seen = {}
    for source, target in targets:
        key = os.path.normcase(os.path.abspath(target))
        if key in seen:
            raise BuildError(f"{seen[key]} and {source} both give {target}: compile them "
                             "one at a time, with -o naming each object")
        seen[key] = source
        refuse_overwrite(target, f"-o {target}" if opts.output else target,
                         [(s, s) for s in opts.sources], "one of the sources")
    mivo = layout.find_mivo(opts.mivo)
    library_id = library.build_id(layout, mivo)
    folder = prepare_work(opts, [t for _, t in targets])
    work = Work(folder)
    failed = False
    try:
        for source, target in targets:
            try:
                compiled = compile_source(source, opts, layout, mivo, work, False, log)
            except ReportedError:
                failed = True  # the other files are compiled still, as a C compiler does
                continue
            refuse_overwrite(target, f"-o {target}" if opts.output else target,
                             compiled.headers, "a header the source includes")
            module = compiled.module
            assumes = ()
            if getattr(opts, "rules", None) is not None and module.places is not None:
                assumes = external_names(module.asm_text) & (work.cl_free or set())
            data = marker(source, "c" if module.places is not None else "asm", library_id,
                          module.asm_text, module.places, compiled.nasm, assumes)
            marked = os.path.splitext(module.obj)[0] + "-marked.o"
            add_marker(module.obj, marked, data, folder)
            with open(marked, "rb") as f:
                write_file(target, f.read())
            if opts.deps:
                write_rule(opts, layout, target, [(source, source)], compiled.headers)
            if log:
                log(f"wrote {target}")
    finally:
        finish_work(opts, folder)
    if failed:
        raise ReportedError()
    return [t for _, t in targets]


def c_name(word):
    """The file a source word names: a word without a '.' that is no file names the C file
    of that name with .c (or .C) appended, as mivo reads it."""
    if os.path.isfile(word) or "." in os.path.basename(word):
        return word
    return next((word + ext for ext in (".c", ".C") if os.path.isfile(word + ext)), word)


def build(opts, layout, log=None):
    """Builds what opts describe (the options of mivo-dos build): the program, or with -c
    the objects. Returns the name of the program file (the list of objects with -c)."""
    defaults(opts)
    opts.sources = [c_name(s) for s in opts.sources]
    for s in opts.sources:
        if not os.path.isfile(s):
            raise BuildError(f"{s}: no such file")
    if opts.compile_only:
        return compile_only(opts, layout, log)
    out = opts.output or default_output(opts.sources, opts.keep_case)
    exe = is_exe(out)
    c_files = [s for s in opts.sources if not is_asm(s) and not is_object(s)]
    objects_given = [s for s in opts.sources if is_object(s)]
    map_path = None
    if opts.map:
        map_path = opts.map if isinstance(opts.map, str) else map_name(out)  # a name: run's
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
    mivo = layout.find_mivo(opts.mivo) if c_files or objects_given or not opts.nolib \
        else None
    library_id = library.build_id(layout, mivo) if objects_given else None
    folder = prepare_work(opts, [p for p in (out, map_path) if p is not None])
    work = Work(folder)
    try:
        modules, headers, failed = [], [], False
        # With -O, every C file is compiled before any is optimized: a function of the
        # program's own that has a C library function's name is then known to all of them.
        whole = getattr(opts, "rules", None) is not None and len(opts.sources) > 1
        pending = []  # with whole: (index in modules, MivoRun)
        found = []  # (index in modules, headers): the headers in the order of the sources
        for source in opts.sources:
            try:
                if is_object(source):
                    modules.append(take_object(source, library_id, work))
                    continue
                if whole and not is_asm(source):
                    pending.append((len(modules), run_mivo(source, opts, mivo, layout, work,
                                                           log)))
                    modules.append(None)
                    continue
                compiled = compile_source(source, opts, layout, mivo, work, exe, log)
            except ReportedError:
                failed = True  # the errors of the other files are shown too
                continue
            found.append((len(modules), compiled.headers))
            modules.append(compiled.module)
        if pending:  # also after a failed file: the others' errors and records are made
            cl_free = program_cl_free(opts, layout, mivo, [s for s in opts.sources
                                                           if is_asm(s)])
            for m in modules:
                if m is not None:
                    cl_free -= own_cl_readers(m)
            for _, run in pending:
                text = run.program.asm_text
                cl_free -= defined_names(text) & optimize.cl_readers(text)
            for index, run in pending:
                try:
                    compiled = finish_c(run, opts, layout, mivo, work, exe, log, cl_free)
                except ReportedError:
                    failed = True
                    continue
                modules[index] = compiled.module
                found.append((index, compiled.headers))
        if failed:
            raise ReportedError()
        for _, names in sorted(found, key=lambda f: f[0]):
            headers += [h for h in names if h not in headers]
        check_assumptions(modules)
        refuse_overwrite(out, f"-o {out}", headers, "a header the program includes")
        if map_path is not None:
            refuse_overwrite(map_path, "--map", headers, "a header the program includes")
        first_name = next((m.label for m in modules if m.places is not None), out)
        mismatched = check_kinds(modules, first_name)
        if mismatched:
            sys.stderr.write(mismatched)
            raise ReportedError()
        objects = [m.obj for m in modules]
        # The C library, then the run-time library last: its DATA ends where the heap begins.
        objects += library.for_build(layout, mivo, not opts.no_optimize, exe, not opts.nolib,
                                     folder, log, rules=getattr(opts, "rules", None))
        elf = os.path.join(folder, "prog.elf")
        work_map = os.path.join(folder, "prog.map") if map_path is not None else None
        modules += [Module(o, "the C library" if o.endswith(".a") else "the run-time library")
                    for o in objects[len(modules):]]
        link(objects, layout.linker_script(exe), elf, work_map, log=log, modules=modules,
             work=folder)
        if map_path is not None:
            with open(work_map, encoding="latin-1") as f:
                text = f.read()
            if opts.keep is None:  # the modules of the build's folder by their own names
                text = text.replace(folder + os.sep, "")
            # The map first: a build that fails at it leaves the program as it was.
            write_file(map_path, text.encode("latin-1"))
        if opts.deps:
            write_rule(opts, layout, out, sources, headers)
        write_program(elf, out, exe, folder, log=log)
    finally:
        finish_work(opts, folder)
    if log:
        log(f"wrote {out} ({os.path.getsize(out)} bytes)")
    return out

"""Compiling C with mivo: one mivo run over C files (a build gives it one C file at a time),
its diagnostics as FILE:LINE errors.

mivo runs in a directory of its own where the program's includes are found (includes.py),
with its listing in the output (-l1), which places every diagnostic and every line of code
in the source (listing.py). The assembly text is written without the listing unless one was
asked for: byte for byte what mivo writes without it, whatever bytes the source holds.
Errors and warnings go to the standard error stream; errors end the build.
"""

import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile

from . import hints
from .diagnostics import Program, ReportedError, message
from .errors import BuildError
from .includes import Layout, find_header_dir
from .listing import Walk

LISTING_OPTION = re.compile(r"^-l\d$", re.I)
TRANSLATE_ERROR = re.compile(r"^(.*):(\d+): error: (.*)$", re.S)
# The messages of the tables whose filling up stops mivo (status 7).
FATAL_MESSAGES = ("control statement nesting limit", "local symbol table overflow",
                  "macro string queue full", "literal queue overflow")
BLANKS = "".join(map(chr, range(1, 33)))  # what mivo steps over before a directive
STOPPED_NOTE = "mivo stopped compiling here: a table is full"
# A diagnostic on mivo's stderr: the line shown (which may end with its own newline), the
# blanks before the marker.
MARKED = re.compile(r"^(.*\n?)\n( *)/\\\n\*\*\*\* .*$", re.M)
SHOWN = re.compile(r"^(.*)\n\n?(?: */\\)\n\*\*\*\* (.*)$", re.M)  # a diagnostic on mivo's stderr


def compile_c(mivo, sources, options, asm_path, cwd=".", work=None, header_dir=None):
    """One mivo run over the sources (named relative to cwd) into asm_path. options: mivo's
    options; a listing option -l1 keeps the listing in the assembly text, -l2 writes the
    lines read to standard error (mivo itself is always run with -l1). The
    diagnostics are written to standard error as FILE:LINE errors, then ReportedError is
    raised; warnings are written too. work: a directory for mivo's working directory (a
    temporary one by default). Returns the Program, which places assembly lines and names
    in the source; its banner is mivo's banner."""
    digits = [o[2] for o in options if LISTING_OPTION.match(o)]
    listing = digits[-1] if digits else "0"  # mivo takes the last one
    options = [o for o in options if not LISTING_OPTION.match(o)]
    paths = [(os.path.join(cwd, s), s if cwd == "." else os.path.normpath(os.path.join(cwd, s)))
             for s in sources]
    scratch = tempfile.mkdtemp(prefix="mivo-c-", dir=work)
    try:
        layout = Layout(scratch, paths, header_dir or find_header_dir(), cwd)
        names = [n for n, _ in layout.mains]
        # The options first: mivo reads all of them before it opens the first file.
        proc = run_mivo(mivo, ["-l1"] + options + names, layout.cwd, sources)
        out = proc.stdout.decode("latin-1")
        err = proc.stderr.decode("latin-1")
        walk = Walk(out, [f for _, f in layout.mains], layout.includes)
        unplaced = None
        shown = any(seg[0] == "diag" for seg in walk.segments)
        if walk.finished and proc.returncode == 0 and not shown and ";" in walk.code:
            # mivo's own code holds no ';' (it writes strings as numbers); only an #asm block
            # copies one, and only there could code pass for a listed line. A run without
            # the listing says what the code is.
            plain = run_mivo(mivo, options + names, layout.cwd, sources).stdout.decode("latin-1")
            if plain != walk.code and not walk.realign(plain):
                unplaced = plain
        program = Program(walk, layout, listing == "1",
                          [(m.group(1), len(m.group(2))) for m in MARKED.finditer(err)])
        program.segments = walk.segments  # the diagnostics' columns (listingjson.py)
        if unplaced is not None:
            program.use_plain(unplaced)
        program.complete = walk.finished  # every file followed to its end
        program.banner = "".join(err.splitlines(True)[:3])
        if listing == "2":  # the lines as read, on standard error, as mivo -l2 shows them
            sys.stderr.write("".join(seg[1][1:].replace("\r\n", "\n")
                                     for seg in walk.segments if seg[0] == "list"))
        first = layout.mains[0][1].name if layout.mains else "mivo"
        report = program.report(first)
        failed = bool(program.diagnostics) or proc.returncode != 0
        if not walk.finished and proc.returncode == 0:
            # The listing did not follow the files as read here (it always should): mivo's
            # own words without the lines, or, with no diagnostic, its plain output.
            said = SHOWN.findall(err)
            report = "".join(f"{first}: error: {m}\n{line}\n" for line, m in said)
            failed = bool(said)
            if not said:
                plain = run_mivo(mivo, options + names, layout.cwd, sources)
                program.use_plain(plain.stdout.decode("latin-1"))
        report += stopped(proc.returncode, err, program, first,
                          lambda: unshown_fatal(mivo, options + names, layout, program, scratch))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if report:
        sys.stderr.write(report)
        sys.stderr.flush()
    if failed:
        raise ReportedError(program)
    with open(asm_path, "w", encoding="latin-1", newline="") as f:
        f.write(program.asm_text)
    return program


def run_mivo(mivo, words, cwd, sources):
    """mivo over the words; it takes any number of files, as many as a command line can
    hold."""
    try:
        return subprocess.run([os.path.abspath(mivo)] + words, cwd=cwd, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    except subprocess.TimeoutExpired:
        raise BuildError(f"mivo {' '.join(sources)}: timed out")
    except OSError as err:
        if err.errno != errno.E2BIG:
            raise
        raise BuildError(f"{len(sources)} C files make a longer command line than this "
                         "system lets mivo be given: build the program from fewer files")


def stopped(status, err, program, first, find_fatal=lambda: None):
    """The message for a mivo run that ended before the end of the program. find_fatal: the
    message of a full table that mivo did not show, or None (see unshown_fatal)."""
    if status == 0:
        return ""
    last = program.lines[-1] if program.lines else None
    if status == 1:
        return message(last, "error", "nesting too deep: mivo ran out of memory here", first)
    if status == 2:
        return f"{first}: error: mivo was interrupted\n"
    opened = re.search(r"^(open|read|write) error on (.*)$", err, re.M)
    if opened:
        return f"mivo: {opened.group(1)} error on {opened.group(2)}\n"
    if status == 7 and program.diagnostics:
        # A table that filled up. mivo shows one error in a statement: after another one
        # it stops without a word.
        said = ""
        if program.diagnostics[-1][1] not in FATAL_MESSAGES:
            fatal = find_fatal() or ("one of mivo's tables is full here (mivo shows no second "
                                     "error in one statement)")
            said = message(last, "error", fatal, first)
        return said + message(last, "note", STOPPED_NOTE, first)
    return f"{first}: error: mivo ended with status {status}\n"


def unshown_fatal(mivo, words, layout, program, scratch):
    """The message of the full table that mivo stopped at without showing it, because an
    error of the same statement was shown before; None when it cannot be told. scratch: a
    directory for a copy of a source file.

    First mivo is run again with a stray "#endif" line just before the line it stopped on: a
    stray #endif ends the quiet of a statement and changes nothing else (the #ifdef levels
    open there are closed before it and opened again after it), so the table fills up as
    before and its message is shown, unless the statement's error comes on that line too.
    Else the table is the one that the text read last can fill, when only one can."""
    if len(program.lines) < 2:
        return None
    return rerun_for_fatal(mivo, words, layout, program, scratch) or \
        table_of_text(program.lines)


def rerun_for_fatal(mivo, words, layout, program, scratch):
    stop = program.lines[-1]
    depth, asm = 0, False  # the conditional levels open before the stop line
    for line in program.lines[:-1]:
        word = line.text.lstrip(BLANKS)
        if asm:
            asm = not word.startswith("#endasm")
        elif word.startswith(("#ifdef", "#ifndef")):
            depth += 1
        elif word.startswith("#endif"):
            depth = max(0, depth - 1)
        elif line.active and line.code.strip().startswith("#asm"):
            asm = True
    defined = set()
    for line in program.lines:
        defined.update(n[:8] for n in re.findall(r"#define\s+(\w+)", line.text))
    free = next(n for n in (f"mivodos{i}" for i in range(10)) if n not in defined)
    reset = "#endif\n" * (depth + 1) + f"#ifndef {free}\n" * depth
    try:
        with open(stop.file.path, "rb") as f:
            data = f.read()
        at = 0
        for _ in range(stop.number - 1):
            at = data.index(b"\n", at) + 1
        copy = os.path.join(tempfile.mkdtemp(dir=scratch), "stopped.c")
        with open(copy, "wb") as f:
            f.write(data[:at] + reset.encode() + data[at:])
    except (OSError, ValueError):  # the file changed since
        return None
    real = os.path.realpath(stop.file.path)
    for folder, _, files in os.walk(layout.cwd):
        for name in files:
            path = os.path.join(folder, name)
            if os.path.islink(path) and os.path.realpath(path) == real:
                os.remove(path)
                os.symlink(os.path.abspath(copy), path)
    proc = run_mivo(mivo, words, layout.cwd, [stop.file.name])
    said = SHOWN.findall(proc.stderr.decode("latin-1"))
    if proc.returncode == 7 and said and said[-1][1] in FATAL_MESSAGES:
        return said[-1][1]
    return None


def table_of_text(lines):
    """The fatal message that the text mivo read last can give, when only one can: the
    table is filled by a token of the line it stopped on (of the lines before it, when that
    line ends a comment), with the macros in it replaced. Any word of a kind counts, in a
    comment or a string too, so that no table is missed."""
    comment, starts = False, []
    braces, before = [], ""  # the open braces, each True where it opens an initializer
    for line in lines[:-1]:
        starts.append(comment)
        code, comment, _ = hints.code_view(line.text, comment)
        for c in code if line.active else "":
            if c == "{":
                braces.append(before in ("=", ",", "{"))
            elif c == "}" and braces:
                braces.pop()
            if not c.isspace():
                before = c
    starts.append(comment)
    outside = not braces or braces[-1]  # outside a function body: values go to the pool
    first = len(lines) - 1
    while first > 0 and starts[first]:
        first -= 1
    text = " ".join(line.text for line in lines[first:])
    macros = {}
    for line in lines:
        m = re.match(r"\s*#\s*define\s+(\w+)(.*)", line.text)
        if m:
            macros[m.group(1)[:8]] = m.group(2)
    used = set()
    while True:
        names = {w[:8] for w in re.findall(r"[A-Za-z_]\w*", text)} & set(macros) - used
        if not names:
            break
        used |= names
        text += " " + " ".join(macros[n] for n in sorted(names))
    tables = set()
    if re.search(r"#\s*define", text):
        tables.add("macro string queue full")
    if re.search(r"\b(while|for|do|switch)\b", text):
        tables.add("control statement nesting limit")
    if re.search(r"[\"']", text) or outside and re.search(r"[0-9]", text):
        tables.add("literal queue overflow")  # strings, and the values of a global
    if re.search(r"\b(int|char|unsigned|goto)\b|:", text) or \
            outside and "(" in text:  # locals, labels, a function's arguments
        tables.add("local symbol table overflow")
    return tables.pop() if len(tables) == 1 else None


def translate_error(program, err, asm_path):
    """A BuildError for a translator error in the program's assembly text, placed at the C
    line it came from (an #asm block's line); err itself when it cannot be placed."""
    m = TRANSLATE_ERROR.match(str(err))
    if program is None or not m or os.path.abspath(m.group(1)) != os.path.abspath(asm_path):
        return err
    line = program.asm_line(int(m.group(2)))
    if line is None:
        return err
    text = m.group(3).split("\n(mivo-dos --keep", 1)[0]
    sys.stderr.write(message(line, "error", text, ""))
    return ReportedError()

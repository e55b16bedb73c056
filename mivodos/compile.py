"""Compiling C with mivo: one mivo run over C files (a build gives it one C file at a time),
its diagnostics as FILE:LINE errors.

mivo runs in a directory of its own where the program's includes are found (includes.py),
with its listing in the output (-l1), which places every diagnostic and every line of code
in the source (listing.py). The assembly text is written without the listing unless one was
asked for. Errors and warnings go to the standard error stream; errors end the build.
"""

import errno
import os
import re
import shutil
import subprocess
import sys
import tempfile

from .diagnostics import Program, ReportedError, message
from .errors import BuildError
from .includes import Layout, find_header_dir
from .listing import Walk

LISTING_OPTION = re.compile(r"^-l\d$", re.I)
TRANSLATE_ERROR = re.compile(r"^(.*):(\d+): error: (.*)$", re.S)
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
        program = Program(walk, layout, listing == "1")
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
        report += stopped(proc.returncode, err, program, first)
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


def stopped(status, err, program, first):
    """The message for a mivo run that ended before the end of the program."""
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
        return ""  # a table that filled up: its diagnostic says so
    return f"{first}: error: mivo ended with status {status}\n"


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

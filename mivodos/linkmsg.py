"""GNU ld's complaints in C terms: the C name, what it is, and the line that uses it.

ld names temporary object files and the assembly names of the C names (_sqr for sqr). Each
object is known to mivo-dos as a module (the program, an .asm file, the C library, the
run-time library); a complaint becomes `FILE:LINE: error: undefined function sqr` at the first
line of the program that uses it, or names the module when the use is elsewhere.
"""

import difflib
import os
import re
import subprocess
import sys

from .diagnostics import ReportedError, message
from .errors import BuildError

UNDEFINED = re.compile(r"^(?:ld: )?(\S+?):\(.*?\): undefined reference to `([^']+)'")
MULTIPLE = re.compile(r"^(?:ld: )?(\S+?):\(.*?\): multiple definition of `([^']+)'; "
                      r"(\S+?):\S+?:\(.*?\): first defined here")
C_NAME = re.compile(r"^_([A-Za-z][A-Za-z0-9_]*)$")
START_UP = "_main"


class Module:
    """An object file of the link: label names it in messages ("the C library", a file
    name); program: the Program it was compiled from, when mivo-dos compiled it."""

    def __init__(self, obj, label, program=None, asm_text=""):
        self.obj, self.label, self.program = obj, label, program
        self.asm_text = asm_text or (program.asm_text if program else "")


def link_error(err, modules, first_name=None):
    """The BuildError for a failed link: the complaints written to standard error in C terms
    (a ReportedError is returned), or err when ld's words were not understood. first_name:
    the file named in messages without a line (default: the program's first C file)."""
    text = str(err)
    if first_name is None:
        mains = [m.program.layout.mains for m in modules if m.program is not None]
        first_name = mains[0][0][1].name if mains and mains[0] else "mivo-dos"
    found, seen = [], set()
    for line in text.splitlines():
        m = UNDEFINED.match(line)
        if m:
            where, symbol = m.group(1), m.group(2)
            if ("u", symbol) not in seen:
                seen.add(("u", symbol))
                found.append(undefined(symbol, module_of(where, modules), modules, first_name))
            continue
        m = MULTIPLE.match(line)
        if m:
            symbol = m.group(2)
            if ("m", symbol) not in seen:
                seen.add(("m", symbol))
                found.append(twice(symbol, module_of(m.group(1), modules),
                                   module_of(m.group(3), modules), first_name))
    if not found or None in found:
        return BuildError(strip_paths(text, modules))
    sys.stderr.write("".join(found))
    return ReportedError()


def module_of(where, modules):
    """The module that ld's file name (an object or the .nasm file it was made from) is."""
    archive = re.match(r"^(.*\.a)\(", where)
    for m in modules:
        if archive and os.path.abspath(archive.group(1)) == os.path.abspath(m.obj):
            return m
    stem = os.path.splitext(os.path.basename(where))[0]
    for m in modules:
        if os.path.splitext(os.path.basename(m.obj))[0] == stem:
            return m
    return None


def kind_of(symbol, modules):
    """'function' or 'variable', from the EXTRN lines of the modules that use the name."""
    for m in modules:
        hit = re.search(rf"^\s*EXTRN\s+{re.escape(symbol)}\s*:\s*(\w+)", m.asm_text, re.M | re.I)
        if hit:
            return "function" if hit.group(1).upper() in ("NEAR", "FAR", "PROC") else "variable"
    return "name"


def undefined(symbol, module, modules, first_name):
    c = C_NAME.match(symbol)
    if module is None or not c:
        return None
    name = c.group(1)
    if symbol == START_UP and module.program is None and module.label == "the run-time library":
        return f"{first_name}: error: the program has no main()\n"
    text = f"undefined {kind_of(symbol, [module] + modules)} {name}"
    close = difflib.get_close_matches(name, sorted(defined_names(modules) - {name}), 1, 0.75)
    note = f"did you mean {close[0]}?" if close else None
    if module.program is not None:
        line = module.program.first_use(symbol)
        if line is not None and text.startswith("undefined function") and \
                not re.search(rf"\b{name}\s*\(", line.code):
            text = (f"undefined variable {name}: it is not declared, so mivo took it for "
                    "a function")
        if line is not None:
            return message(line, "error", text, first_name) + \
                (message(line, "note", note, first_name) if note else "")
        where = first_name
    else:
        where = module.label
    return f"{where}: error: {text}\n" + (f"{where}: note: {note}\n" if note else "")


def defined_names(modules):
    """The C names the modules define (their PUBLIC names; nm for compiled objects)."""
    names = set()
    for m in modules:
        if m.asm_text:
            names.update(re.findall(r"^\s*PUBLIC\s+_([A-Za-z]\w*)", m.asm_text, re.M | re.I))
            continue
        try:
            proc = subprocess.run(["nm", "-g", "--defined-only", str(m.obj)], timeout=30,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        except (OSError, subprocess.TimeoutExpired):
            continue
        names.update(re.findall(r" [A-Z] _([A-Za-z]\w*)$", proc.stdout.decode("latin-1"), re.M))
    return names


def twice(symbol, module, other, first_name):
    c = C_NAME.match(symbol)
    if module is None or other is None or not c:
        return None
    name = c.group(1)
    for here, there in ((other, module), (module, other)):
        if here.program is not None:
            line = here.program.first_use(symbol, definition=True)
            text = f"{name} is defined here and in {there.label}"
            if line is not None:
                return message(line, "error", text, first_name)
    return f"{first_name}: error: {name} is defined in {module.label} and in {other.label}\n"


def strip_paths(text, modules):
    """ld's words with the temporary files named as their modules."""
    for m in modules:
        for ext in (".o", ".nasm"):
            path = os.path.splitext(m.obj)[0] + ext
            text = text.replace(path, m.label)
    return text

"""GNU ld's complaints in C terms: the C name, what it is, and the line that uses it.

ld names temporary object files and the assembly names of the C names (_sqr for sqr). Each
object is known to mivo-dos as a module (a C file, an .asm file, the C library, the run-time
library); a complaint becomes `FILE:LINE: error: undefined function sqr` at the first line of
the C file that uses it, or names the module when the use is elsewhere. A C module knows where
each assembly name is first used and defined in its source (symbol_places), whether it was
compiled in this build or is an object of `mivo-dos build -c`.

Before ld runs, check_kinds compares the modules' EXTRN lines with the definitions of the
others: a name another file defines as a variable but that this file never declared (mivo
takes it for a function, and ld would link the two silently) is an error at its first use.
"""

import difflib
import os
import re
import subprocess
import sys
from types import SimpleNamespace

from . import hints
from .diagnostics import ASM_REFERENCE, ReportedError, message, word_column
from .errors import BuildError

UNDEFINED = re.compile(r"^(?:ld: )?(\S+?):\(.*?\): undefined reference to `([^']+)'")
MULTIPLE = re.compile(r"^(?:ld: )?(\S+?):\(.*?\): multiple definition of `([^']+)'; "
                      r"(\S+?):(?:\S+?:)?\(.*?\): first defined here")
C_NAME = re.compile(r"^_([A-Za-z][A-Za-z0-9_]*)$")
START_UP = "_main"
DEFINES = re.compile(r"\s*(_[A-Za-z0-9_]+)(?::|\s+(D[BW])\b(.*))", re.I)
SEGMENT = re.compile(r"\s*(CODE|DATA)\s+SEGMENT\b", re.I)
EXTRN = re.compile(r"^\s*EXTRN\s+(.*)$", re.I | re.M)
PUBLIC = re.compile(r"^\s*PUBLIC\s+(.*)$", re.I | re.M)


class Module:
    """An object file of the link: label names it in messages ("the C library", a file
    name); asm_text: its MASM text, when it is one of the program's own modules; places:
    for a C module, {assembly name: {"use": line, "def": line}} (symbol_places)."""

    def __init__(self, obj, label, asm_text="", places=None, names=()):
        self.obj, self.label, self.asm_text, self.places = obj, label, asm_text, places
        self.names = set(names)  # further names ld may give it (the .nasm file it came from)


def line_record(line):
    """A Line of the source as a place kept in an object: [file, number, text, code]."""
    return [line.file.name, line.number, line.text, line.code]


def place_line(record):
    """A kept place as a line that message() takes."""
    name, number, text, code = record
    return SimpleNamespace(file=SimpleNamespace(name=name), number=number, text=text,
                           code=code)


def symbol_places(program):
    """{assembly name: {"use": first line that uses it, "def": the line that defines it}}
    for every name of the program's assembly text (each line a line_record, or None)."""
    table = {}
    lines = program.asm_text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    for number, text in enumerate(lines, 1):
        if not text.strip() or text.lstrip().startswith(";") or \
                text.split(None, 1)[0].upper() in ("EXTRN", "PUBLIC"):
            continue
        names = ASM_REFERENCE.findall(text)
        if not names:
            continue
        line = program.asm_line(number)
        record = line_record(line) if line is not None else None
        m = DEFINES.match(text)
        defined = m.group(1) if m else None
        for name in names:
            entry = table.setdefault(name, {"use": None, "def": None})
            key = "def" if name == defined else "use"
            if entry[key] is None and record is not None:
                entry[key] = record
    return table


def place_of(module, symbol, key):
    """The line where the module first uses (key "use") or defines ("def") the name, or None."""
    if module is None or not module.places:
        return None
    record = module.places.get(symbol, {}).get(key)
    return place_line(record) if record else None


def link_error(err, modules, first_name=None):
    """The BuildError for a failed link: the complaints written to standard error in C terms
    (a ReportedError is returned), or err when ld's words were not understood. first_name:
    the file named in messages without a line (default: the program's first C file)."""
    text = str(err)
    if first_name is None:
        first_name = next((m.label for m in modules if m.places is not None), "mivo-dos")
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
        if where in m.names or where == m.obj:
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
    if symbol == START_UP and module.places is None and module.label == "the run-time library":
        return f"{first_name}: error: the program has no main()\n"
    text = f"undefined {kind_of(symbol, [module] + modules)} {name}"
    close = difflib.get_close_matches(name, sorted(defined_names(modules) - {name}), 1, 0.75)
    note = f"did you mean {close[0]}?" if close else None
    if module.places is not None:
        line = place_of(module, symbol, "use")
        if line is not None and text.startswith("undefined function") and \
                not re.search(rf"\b{name}\w*\s*\(", line.code):
            text = (f"undefined variable {name}: it is not declared, so mivo took it for "
                    "a function")
        if line is not None:
            at = word_column(line, name)
            return message(line, "error", text, first_name, at) + \
                (message(line, "note", note, first_name, at) if note else "")
        where = module.label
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
    """The error for a name that two modules define: at the first definition ld met (other)
    when it is known, else at the second; the other definition as a note."""
    c = C_NAME.match(symbol)
    if module is None or other is None or not c:
        return None
    name = c.group(1)
    for here, there in ((other, module), (module, other)):
        line = place_of(here, symbol, "def")
        if line is None:
            continue
        out = message(line, "error", f"{name} is defined here and in {there.label}", first_name,
                      word_column(line, name))
        second = place_of(there, symbol, "def")
        if second is not None:
            data = definitions(there.asm_text).get(symbol)
            advice = "" if data is None or data[0] == "NEAR" else \
                ": a global is defined in one file, the others declare it extern (" + \
                c_declaration(name, data, there, symbol) + ")"
            out += message(second, "note", f"the other definition of {name}{advice}",
                           first_name, word_column(second, name))
        return out
    return f"{first_name}: error: {name} is defined in {module.label} and in {other.label}\n"


def definitions(asm_text):
    """{assembly name: (kind, array)} of the names a module defines and makes PUBLIC: kind
    NEAR for a label, WORD or BYTE for data (DW, DB); array: more than one value."""
    public = set()
    for m in PUBLIC.finditer(asm_text):
        public.update(w.strip() for w in m.group(1).split(","))
    found = {}
    for text in asm_text.replace("\r\n", "\n").replace("\r", "\n").split("\n"):
        m = DEFINES.match(text)
        if not m or m.group(1) not in public or m.group(1) in found:
            continue
        if m.group(2) is None:
            found[m.group(1)] = ("NEAR", False)
        else:
            values = m.group(3)
            array = "," in values or re.search(r"\bDUP\b", values, re.I) is not None or \
                "'" in values or '"' in values
            found[m.group(1)] = ("WORD" if m.group(2).upper() == "DW" else "BYTE", array)
    return found


def externs(asm_text):
    """{assembly name: kind} of a module's EXTRN lines (NEAR, WORD, BYTE...)."""
    found = {}
    for m in EXTRN.finditer(asm_text):
        for part in m.group(1).split(","):
            name, _, kind = part.partition(":")
            if name.strip() and kind.strip():
                found.setdefault(name.strip(), kind.strip().upper())
    return found


def c_declaration(name, data, there, symbol):
    """The extern declaration of a global that the module there defines as data: as its C
    definition reads, else from the data's size."""
    line = place_of(there, symbol, "def")
    if line is not None:
        for d in hints.declarations(line.code):
            if d.name[:8] == name[:8] and not d.extern:
                d.extern = True
                return d.spelled() + ";"
    kind, array = data
    return f"extern {'int' if kind == 'WORD' else 'char'} {name}{'[]' if array else ''};"


def check_kinds(modules, first_name):
    """The errors (text) for names one module uses as something other than what another one
    defines: a variable of another file used without a declaration (mivo took it for a
    function), a function declared as a variable, an int declared as a char or the other way
    round. ld links these without a word."""
    own = [m for m in modules if m.asm_text]
    defined = {}
    for m in own:
        for symbol, data in definitions(m.asm_text).items():
            defined.setdefault(symbol, (m, data))
    out = []
    for m in own:
        found = []
        for symbol, kind in externs(m.asm_text).items():
            c = C_NAME.match(symbol)
            if symbol not in defined or defined[symbol][0] is m or not c:
                continue
            there, data = defined[symbol]
            name = c.group(1)
            declaration = c_declaration(name, data, there, symbol)
            if kind in ("NEAR", "FAR", "PROC"):
                if data[0] == "NEAR":
                    continue
                text = (f"{name} is a variable of {there.label}, not declared in this file, "
                        "so mivo took it for a function")
                note = f"declare it before its first use: {declaration}"
            elif data[0] == "NEAR":
                text = f"{name} is a function of {there.label}, declared a variable here"
                note = None
            elif kind != data[0]:
                declared = "an int" if kind == "WORD" else "a char"
                text = (f"{name} is declared {declared} here, but {there.label} defines it as "
                        f"{'an int' if data[0] == 'WORD' else 'a char'}")
                note = f"declare it as {there.label} defines it: {declaration}"
            else:
                continue
            line = place_of(m, symbol, "use")
            if line is None and m.places is not None:
                continue  # declared and never used: nothing is read or called wrongly
            if line is not None:
                at = re.search(rf"\b{name}", line.code)
                col = word_column(line, name)
                found.append((line.number, at.start() if at else 0,
                              message(line, "error", text, first_name, col) +
                              (message(line, "note", note, first_name, col) if note else "")))
            else:
                found.append((0, 0, f"{m.label}: error: {text}\n" +
                              (f"{m.label}: note: {note}\n" if note else "")))
        out += [text for _, _, text in sorted(found, key=lambda f: f[:2])]
    return "".join(out)


def strip_paths(text, modules):
    """ld's words with the temporary files named as their modules."""
    for m in modules:
        for ext in (".o", ".nasm"):
            path = os.path.splitext(m.obj)[0] + ext
            text = text.replace(path, m.label)
    return text

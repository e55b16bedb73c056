"""mivo's diagnostics as FILE:LINE messages, with the line as it stands in the file.

Each diagnostic stands in mivo's listing after the piece of source read last (see listing.py);
that piece gives the file and line. mivo reads one line ahead when it looks for a ";" or a
closing token, so a missing one is found at the start of the next line: such a diagnostic,
with the marker at the line's first column, is placed on the line before that holds code,
where the statement ends. A note follows when the line shows C that mivo's language lacks
(hints.py).
"""

import os
import re

from . import hints
from .errors import BuildError

LOOKAHEAD_MESSAGES = ("no semicolon", "missing token", "wrong number of arguments")
INCLUDE_NAME_CHARS = 29
LONE_CR = re.compile(r"\r(?!\n)")
ASM_REFERENCE = re.compile(r"(?<![A-Za-z0-9_@?$])(_[A-Za-z0-9_]+)(?![A-Za-z0-9_@?$])")


class ReportedError(BuildError):
    """Errors already written to the standard error stream: nothing more to show. program:
    the Program they were found in, when there is one."""

    def __init__(self, program=None):
        super().__init__("")
        self.program = program


def message(line, kind, text, fallback_name):
    """FILE:LINE: KIND: TEXT, then the line itself (not after a note)."""
    if line is None:
        return f"{fallback_name}: {kind}: {text}\n"
    head = f"{line.file.name}:{line.number}: {kind}: {text}\n"
    return head if kind == "note" else head + line.text + "\n"


class Program:
    """The program as mivo compiled it: the lines read, each diagnostic with its line, and the
    line each line of the assembly text came from."""

    def __init__(self, walk, layout, keep_listing):
        self.layout = layout
        places = [seg[2] for seg in walk.segments if seg[0] == "list"]
        self.lines = hints.read_lines(places)
        self.diagnostics = []  # (Line index or None, message, piece place)
        asm, self.asm_lines = [], [None]  # asm_lines[n]: Line index of assembly line n
        cur = -1
        for seg in walk.segments:
            kind, text, place = seg[0], seg[1], seg[2]
            if kind == "list":
                key = (place[0], place[0].piece_line[place[1]])
                if cur < 0 or (self.lines[cur].file, self.lines[cur].number) != key:
                    cur += 1
            if kind == "diag":
                self.diagnostics.append((self._placed(cur, seg[3], seg[4]), seg[3], place))
                continue
            if kind == "list" and keep_listing:
                # A listed line stays one comment: the translator ends a line at a lone CR,
                # which mivo reads as a blank.
                self._add_asm(asm, LONE_CR.sub(" ", text), cur)
            elif kind == "asm":
                self._add_asm(asm, text, cur)
        self.asm_text = "".join(asm)
        self.followed = True  # asm_text and asm_lines come from the listing

    def use_plain(self, text):
        """The assembly text as mivo wrote it, with no lines known: the listing was not
        followed, or its code was not told apart from the listed lines."""
        self.asm_text = text
        self.asm_lines = [None] * (text.count("\n") + 2)
        self.followed = False

    def _add_asm(self, asm, text, cur):
        """Appends a piece of assembly text; each line it begins is placed at line cur."""
        place = cur if cur >= 0 else None
        if not asm or asm[-1].endswith(("\n", "\r")):
            self.asm_lines.append(place)
        rest = text.replace("\r\n", "\n").replace("\r", "\n")
        self.asm_lines.extend([place] * rest[:-1].count("\n"))
        asm.append(text)

    def _placed(self, cur, text, column):
        if cur < 0:
            return None
        if text in LOOKAHEAD_MESSAGES and column <= 1:
            for back in range(cur - 1, -1, -1):
                line = self.lines[back]
                if line.active and line.code.strip():
                    return back
        return cur

    def line(self, index):
        return None if index is None else self.lines[index]

    def report(self, fallback_name):
        """The errors with their notes, and the warnings, in the order of the lines read."""
        out = []  # (Line index, order found, text)
        noted = set()
        for index, text, place in self.diagnostics:
            line = self.line(index)
            body = message(line, "error", text, fallback_name)
            note = self._include_note(place) if text == "open failure on include file" else None
            note = note or hints.note_for(line)
            if note and (index, note) not in noted:
                noted.add((index, note))
                body += message(line, "note", note, fallback_name)
            earlier = hints.earlier_note(text, line, self.lines[:index]) if line else None
            if earlier is not None:
                body += message(earlier[0], "note", earlier[1], fallback_name)
            out.append((-1 if index is None else index, len(out), body))
        order = {id(line): i for i, line in enumerate(self.lines)}
        library = os.path.realpath(self.layout.header_dir or "/nonexistent") + os.sep
        for line, text in hints.warnings(self.lines):
            if line.file.path.startswith(library):
                continue  # the C library's headers are as they are meant
            out.append((order[id(line)], len(out), message(line, "warning", text, "")))
        out.sort(key=lambda item: (item[0], item[1]))
        return "".join(text for _, _, text in out)

    def _include_note(self, place):
        inc = self.layout.includes.get(tuple(place)) if place else None
        if inc is None:
            return None
        if inc.target is None:
            if not inc.searched:
                return None
            where = ", ".join(inc.searched[:-1]) + " nor " + inc.searched[-1]
            return f"\"{inc.name.strip()}\" is neither {where}"
        if len(inc.name) > INCLUDE_NAME_CHARS:
            return f"mivo takes include names of at most {INCLUDE_NAME_CHARS} characters"
        return ("mivo stops a chain of include files that never returns to the source file "
                "(a file that includes itself)")

    def asm_line(self, number):
        """The Line that assembly line number (counted from 1) came from, or None."""
        if 0 < number < len(self.asm_lines):
            return self.line(self.asm_lines[number])
        return None

    def first_use(self, symbol, definition=False):
        """The Line of the first assembly line that uses the assembly name (or, with
        definition, that defines it), or None."""
        lines = self.asm_text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
        for number, text in enumerate(lines, 1):
            word = text.split(None, 1)[0].upper() if text.strip() else ""
            if word in ("EXTRN", "PUBLIC") or text.lstrip().startswith(";"):
                continue
            defines = re.match(rf"\s*{re.escape(symbol)}(:|\s+D[BW]\b)", text, re.I)
            if definition and defines or not definition and not defines and \
                    symbol in ASM_REFERENCE.findall(text):
                return self.asm_line(number)
        return None

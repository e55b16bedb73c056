"""mivo's diagnostics as FILE:LINE:COLUMN messages, with the line as it stands in the file.

Each diagnostic stands in mivo's listing after the piece of source read last (see listing.py);
that piece gives the file and line. mivo reads one line ahead when it looks for a ";" or a
closing token, so a missing one is found at the start of the next line: such a diagnostic,
with the marker at the line's first column, is placed on the line before that holds code,
where the statement ends. The column is where mivo's marker points in the line it showed
(the clean line, with comments left out, blanks squeezed and macros replaced, is aligned with
the line as written). A note follows when the line shows C that mivo's language lacks
(hints.py).
"""

import difflib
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


def message(line, kind, text, fallback_name, column=None):
    """FILE:LINE:COLUMN: KIND: TEXT, then the line itself (not after a note). column: counted
    from 1, a tab one column as any character (as gcc counts by default); by default the
    line's first character that is not blank."""
    if line is None:
        return f"{fallback_name}: {kind}: {text}\n"
    if column is None:
        column = first_column(line.text)
    head = f"{line.file.name}:{line.number}:{column}: {kind}: {text}\n"
    return head if kind == "note" else head + line.text + "\n"


def first_column(text):
    """The column of the first character of text that is not blank (1 for a blank line)."""
    stripped = text.lstrip(" \t\f\v")
    return len(text) - len(stripped) + 1 if stripped else 1


def word_column(line, word):
    """The column of the first whole-word use of word in the line's code (comments and
    constants left out), or None when there is none."""
    text = hints.blanked(line.text, getattr(line, "in_comment", False))
    m = re.search(rf"(?<![A-Za-z0-9_]){re.escape(word)}(?![A-Za-z0-9_])", text)
    return m.start() + 1 if m else None


def end_column(line):
    """The column just after the last character of the line's code (comments left out)."""
    clean, where = hints.clean_view(line.text, line.in_comment)
    code = clean.rstrip(" ")
    return where[len(code) - 1] + 2 if code else first_column(line.text)


def piece_column(raw, shown, at, in_comment=False):
    """The index in the raw piece of the character that mivo's marker points at: at, its
    index in the line mivo showed (the raw piece itself, or the clean line made of it, where
    macro names stand replaced). A character of a macro's text is placed at the name."""
    plain = raw.rstrip("\n")
    if shown.rstrip("\n") == plain:
        return min(at, len(plain))
    clean, where = hints.clean_view(raw, in_comment)
    if not where:
        return 0
    if at >= len(shown):
        return where[-1] + 1
    matcher = difflib.SequenceMatcher(None, shown, clean, autojunk=False)
    for tag, i1, i2, j1, j2 in matcher.get_opcodes():
        if i1 <= at < i2:
            if tag == "equal":
                return where[j1 + at - i1]
            return where[j1] if j1 < len(where) else where[-1] + 1
    return where[-1] + 1


class Program:
    """The program as mivo compiled it: the lines read, each diagnostic with its line, and the
    line each line of the assembly text came from."""

    def __init__(self, walk, layout, keep_listing, shown=()):
        """shown: (line, marker blanks) of each diagnostic as mivo showed it on its standard
        error, in order; the columns come from them."""
        self.layout = layout
        places = [seg[2] for seg in walk.segments if seg[0] == "list"]
        self.lines = hints.read_lines(places)
        self.diagnostics = []  # (Line index or None, message, piece place, column or None)
        diags = [seg for seg in walk.segments if seg[0] == "diag"]
        shown = list(shown) if len(shown) == len(diags) else [None] * len(diags)
        asm, self.asm_lines = [], [None]  # asm_lines[n]: Line index of assembly line n
        cur = -1
        for seg in walk.segments:
            kind, text, place = seg[0], seg[1], seg[2]
            if kind == "list":
                key = (place[0], place[0].piece_line[place[1]])
                if cur < 0 or (self.lines[cur].file, self.lines[cur].number) != key:
                    cur += 1
            if kind == "diag":
                index = self._placed(cur, seg[3], seg[4])
                column = self._column(index, cur, place, seg[4] - 1, shown.pop(0))
                self.diagnostics.append((index, seg[3], place, column))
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

    def _column(self, index, cur, place, blanks, shown):
        """The column of a diagnostic: where mivo's marker points (blanks before it) in the
        line it showed, counted in the physical line; after the code of the line before for
        one placed there (a missing ';')."""
        if index is None or place is None:
            return None
        line = self.lines[index]
        if index != cur:
            return end_column(line)
        f, piece = place
        offset = 0
        for k in range(piece - 1, -1, -1):
            if f.piece_line[k] != f.piece_line[piece]:
                break
            offset += len(f.pieces[k])
        at = blanks + 1 if blanks > 0 else 0
        text = shown[0] if shown else f.pieces[piece]
        comment = hints.code_view(line.text[:offset], line.in_comment)[1]
        return offset + piece_column(f.pieces[piece], text, at, comment) + 1

    def line(self, index):
        return None if index is None else self.lines[index]

    def report(self, fallback_name):
        """The errors with their notes, and the warnings, in the order of the lines read. An
        error that follows from a construct refused before (its lines, or a later use of a
        name it meant to declare) is not shown: the note of the first error counts them."""
        out = []  # (Line index, order found, text)
        noted, long_noted = set(), set()
        spans = []  # per refused construct: [its entry in out, Span, errors left out, last]
        for index, text, place, column in self.diagnostics:
            line = self.line(index)
            note = self._include_note(place) if text == "open failure on include file" else None
            construct = None if note or line is None else \
                hints.note_for(line, text, self.lines[:index])
            note = note or construct
            span = next((s for s in spans if s[1].holds(index, note)), None)
            if span is not None:
                span[2] += 1
                span[3] = line
                continue
            body = message(line, "error", text, fallback_name, column)
            if note and (index, note) not in noted:
                noted.add((index, note))
                body += message(line, "note", note, fallback_name, column)
            if line is not None and len(line.text) > 126 and column and column > 126 and \
                    ((column - 1) % 126 <= 1 or text in ("no quote", "no apostrophe")):
                long_noted.add(id(line))
                body += message(line, "note", hints.LONG_LINE_NOTE, fallback_name, column)
            earlier = hints.earlier_note(text, line, self.lines[:index]) if line else None
            if earlier is not None:
                body += message(earlier[0], "note", earlier[1], fallback_name)
            if construct is not None:
                spans.append([len(out), hints.Span(self.lines, index, note, column), 0, None])
            out.append((-1 if index is None else index, len(out), body))
        for entry, span, left_out, last in spans:
            if left_out:
                at, order, body = out[entry]
                errors = "error that follows" if left_out == 1 else "errors that follow"
                out[entry] = (at, order, body + message(
                    span.line, "note", f"{left_out} more {errors} from this one "
                                       f"({'on this line' if last is span.line else 'up to line ' + str(last.number)}) "
                                       f"{'is' if left_out == 1 else 'are'} not shown",
                    fallback_name, span.column))
        order = {id(line): i for i, line in enumerate(self.lines)}
        library = os.path.realpath(self.layout.header_dir or "/nonexistent") + os.sep
        long_lines = [line for line in self.lines if id(line) in long_noted]
        for line, text, column in hints.warnings(self.lines, long_lines):
            if line.file.path.startswith(library):
                continue  # the C library's headers are as they are meant
            out.append((order[id(line)], len(out), message(line, "warning", text, "", column)))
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

"""mivo-dos build --listing-json FILE: the assembly of each C file, every line with the source
line it came from, and the build's messages, in one JSON file (the playground reads it).

Each assembly line is placed by the listing follower (listing.py, through the Program of
diagnostics.py): the line read last when mivo wrote it. The frame that mivo writes around the
code belongs to no source line, wherever it falls in the listing: the head (the code
segment's run-time names and the two "dw 0" lines), each literal pool (the numbered labels'
DB/DW lines, written after the function that uses them) with the segment lines around it,
and the trailer (the EXTRN lines of the end, the segment lines and END). Those lines carry
"part" ("head", "pool", "trailer") instead of a file and line.

With -O the assembly is the optimizing pass's (what is assembled); a line the pass wrote
anew takes the place of the line before it.

The messages are those written to standard error, each as file, line, column, kind and
text; a column that the message does not give is taken from mivo's marker line: the
backslash of "/\\" stands under the character mivo was at, in the line as mivo holds it
(its leading blanks stepped over).
"""

import json
import os
import re
import sys

from . import optimize
from .errors import BuildError
from .lifetime import Stopped

FORMAT = 1
BLANKS = "".join(map(chr, range(1, 33)))  # what mivo steps over at the start of a line
LOOKAHEAD_MESSAGES = ("no semicolon", "missing token", "wrong number of arguments")

HEAD = ["CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA"] + \
    [f"extrn {n}: near" for n in ("__eq", "__ne", "__le", "__lt", "__ge", "__gt", "__ule",
                                  "__ult", "__uge", "__ugt", "__lneg", "__switch")] + \
    ["dw 0", "CODE ENDS", "DATA SEGMENT PUBLIC", "dw 0"]
SEGMENT_LINES = ("CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA", "CODE ENDS",
                 "DATA SEGMENT PUBLIC", "DATA ENDS")
POOL_START = re.compile(r"_[0-9]+ D[BW] ")   # a numbered label: mivo's own, never a C name
POOL_MORE = re.compile(r" D[BW] ")
TRAILER_LINE = re.compile(r"EXTRN [^ ]+:(NEAR|BYTE|WORD)$|END$")
MESSAGE = re.compile(r"^(?P<file>[^\n:]+?):(?P<line>[0-9]+):(?:(?P<column>[0-9]+):)? "
                     r"(?P<kind>error|warning|note): (?P<text>.*)$")


def split_lines(text):
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def frame_parts(lines):
    """For each assembly line (text without its line end): "head", "pool", "trailer" or
    None (a line of the program's own)."""
    parts = [None] * len(lines)
    code = [i for i, t in enumerate(lines) if not t.startswith(";")]  # -l1's lines aside
    # The head: the first lines, as layout writes them.
    if [lines[i] for i in code[:len(HEAD)]] == HEAD:
        for i in code[:len(HEAD)]:
            parts[i] = "head"
    # The trailer: END and, before it, the EXTRN and segment lines of the end.
    k = len(code) - 1
    while k >= 0 and (TRAILER_LINE.match(lines[code[k]]) or lines[code[k]] in SEGMENT_LINES):
        if parts[code[k]] is not None:
            break
        parts[code[k]] = "trailer"
        k -= 1
    # The pools: a numbered label's data line and its continuations, with the segment lines
    # that open and close it.
    k = 0
    while k < len(code):
        i = code[k]
        if parts[i] is None and POOL_START.match(lines[i]):
            first = k
            while k + 1 < len(code) and POOL_MORE.match(lines[code[k + 1]]):
                k += 1
            last = k
            if first > 0 and lines[code[first - 1]] == "DATA SEGMENT PUBLIC":
                first -= 1
                if first > 0 and lines[code[first - 1]] == "CODE ENDS":
                    first -= 1
            if last + 1 < len(code) and lines[code[last + 1]] == "DATA ENDS":
                last += 1
            for j in code[first:last + 1]:
                parts[j] = parts[j] or "pool"
        k += 1
    return parts


def optimized_places(text, places, rules, cl_free):
    """The optimizing pass over text (as optimize.optimize_text) with each line's place
    carried along: a line the pass kept keeps its place, a line it wrote takes the place
    of the line before it. Returns (lines, places)."""
    newline = "\r\n" if "\r\n" in text else "\n"
    lines = [optimize.Line(t) for t in text.split(newline)]
    origin = {id(ln): (places[i] if i < len(places) else None) for i, ln in enumerate(lines)}
    out = optimize.rewrite(lines, set(rules), cl_free, text)
    result, last = [], None
    for ln in out:
        last = origin.get(id(ln), last)
        result.append(last)
    return newline.join(ln.text for ln in out), result


def source_column(program, index, place, column, message):
    """The column (from 1) in the source line of a diagnostic whose marker stood at column
    (the '/' of the marker, counted from 1), or None."""
    if index is None or place is None:
        return None
    line = program.lines[index]
    f, piece = place
    if f is not line.file or f.piece_line[piece] != line.number:
        # A look-ahead message placed on the line before, where the statement ends.
        if message in LOOKAHEAD_MESSAGES:
            return len(line.text.rstrip()) + 1
        return None
    start = piece
    while start > 0 and f.piece_line[start - 1] == line.number:
        start -= 1
    before = sum(len(f.pieces[p]) for p in range(start, piece))
    text = f.pieces[piece]
    lead = len(text) - len(text.lstrip(BLANKS))
    return min(before + lead + column + 1, len(line.text) + 1)


class Recorder:
    """Collects what each C file of a build gives: its Program and the assembly assembled."""

    def __init__(self, opts):
        self.opts = opts
        self.modules = []
        self.columns = {}  # (file name, line, message) -> column

    def __call__(self, source, program, assembled):
        if program is None:
            return
        module = {"source": source, "complete": bool(getattr(program, "complete", False)),
                  "optimized": False, "assembly": []}
        self.note_columns(program)
        text = program.asm_text
        places = list(program.asm_lines[1:])
        if assembled is not None:
            with open(assembled, encoding="latin-1", newline="") as f:
                wanted = f.read()
            if wanted != text:
                try:
                    made, moved = optimized_places(text, places, self.opts.rules,
                                                   self.opts.cl_free_for_json())
                except Exception:  # the pass's own code raised: no places, the text stays
                    made, moved = None, None
                module["optimized"] = True
                text, places = wanted, (moved if made == wanted else [])
        lines = split_lines(text)
        parts = frame_parts(lines)
        for n, t in enumerate(lines):
            entry = {"text": t}
            index = places[n] if n < len(places) and program.followed else None
            line = program.line(index) if index is not None else None
            if parts[n] is not None:
                entry.update(file=None, line=None, part=parts[n])
            elif line is not None:
                entry.update(file=line.file.name, line=line.number)
            else:
                entry.update(file=None, line=None, part="head" if n < self.first_placed(
                    places, parts) else "unknown")
            module["assembly"].append(entry)
        self.modules.append(module)

    @staticmethod
    def first_placed(places, parts):
        return next((n for n, p in enumerate(places) if p is not None and
                     (n >= len(parts) or parts[n] is None)), len(places))

    def note_columns(self, program):
        segments = getattr(program, "segments", None) or []
        diags = [seg for seg in segments if seg[0] == "diag"]
        for seg, (index, message, place, *_) in zip(diags, program.diagnostics):
            column = source_column(program, index, place, seg[4], message)
            line = program.line(index)
            if line is not None and column is not None:
                self.columns.setdefault((line.file.name, line.number, message), column)

    def messages(self, text):
        """The messages of standard error's text: each head line FILE:LINE[:COLUMN]: KIND:
        TEXT with the source line that follows it, and any other line as a message of its
        own (mivo-dos: ...)."""
        out = []
        rows = text.split("\n")
        i = 0
        while i < len(rows):
            row = rows[i]
            i += 1
            if not row.strip():
                continue
            m = MESSAGE.match(row)
            if m:
                entry = {"file": m.group("file"), "line": int(m.group("line")),
                         "column": int(m.group("column")) if m.group("column") else None,
                         "kind": m.group("kind"), "message": m.group("text"), "text": row}
                if entry["column"] is None:
                    entry["column"] = self.columns.get(
                        (entry["file"], entry["line"], entry["message"]))
                if m.group("kind") != "note" and i < len(rows) and rows[i] and \
                        not MESSAGE.match(rows[i]) and not rows[i].startswith("mivo-dos: "):
                    entry["source"] = rows[i]
                    i += 1
                out.append(entry)
            elif out and "source" in out[-1] and row.startswith(" "):
                continue  # a caret or continuation under the line shown
            else:
                kind = "error"
                m2 = re.match(r"^(?:mivo-dos|mivo): (?:(error|warning|note): )?(.*)$", row)
                if m2 and m2.group(1):
                    kind = m2.group(1)
                out.append({"file": None, "line": None, "column": None, "kind": kind,
                            "message": m2.group(2) if m2 else row, "text": row})
        return out


class Tee:
    """Standard error as the build writes it: passed on, and kept for the messages."""

    def __init__(self, stream):
        self.stream = stream
        self.kept = []

    def write(self, data):
        self.kept.append(data)
        return self.stream.write(data)

    def flush(self):
        self.stream.flush()

    def __getattr__(self, name):
        return getattr(self.stream, name)


def write_json(path, document):
    data = json.dumps(document, indent=1, ensure_ascii=False) + "\n"
    try:
        with open(path, "w", encoding="utf-8", errors="surrogateescape") as f:
            f.write(data)
    except OSError as err:
        raise BuildError(f"cannot write {path}: {err.strerror}")


def build_with_listing(opts, layout, log, build):
    """build(opts, layout, log) with the listing of each C file and the messages written to
    opts.listing_json, whether the build succeeds or fails."""
    from .build import program_cl_free, is_asm
    recorder = Recorder(opts)
    cache = {}

    def cl_free():
        if "v" not in cache:
            try:
                mivo = layout.find_mivo(opts.mivo)
            except BuildError:
                mivo = None
            cache["v"] = program_cl_free(opts, layout, mivo,
                                         [s for s in opts.sources if is_asm(s)])
        return cache["v"]

    opts.cl_free_for_json = cl_free
    opts.record = recorder
    tee = Tee(sys.stderr)
    sys.stderr = tee
    program, failure = None, None
    try:
        program = build(opts, layout, log)
    except Stopped:
        raise
    except BuildError as err:
        failure = err
    finally:
        sys.stderr = tee.stream
    said = "".join(tee.kept)
    if failure is not None and str(failure):
        said += f"mivo-dos: {failure}\n"
    document = {"format": FORMAT, "program": program, "ok": failure is None,
                "modules": recorder.modules, "messages": recorder.messages(said)}
    write_json(opts.listing_json, document)
    if failure is not None:
        raise failure
    return program

"""Reading mivo's listing in its output back into places in the source files.

With -l1 and the output on standard output, mivo writes every piece of a source line it reads
as ";" and the piece (a line of its own), ahead of the code compiled from it, and each diagnostic
as a marker line and a "**** " line after the line read last. mivo-dos walks that output along
its own reading of the same files: each listed piece is matched with the next piece of the file
being read, so every diagnostic and every line of code gets the file and line it came from.

Which file comes next is not always known from the text alone: an "#include" line opens its
file only where mivo takes it as a directive (not inside a function body or a skipped
conditional). The walk keeps both readings and lets the following listed lines decide.
"""

import bisect
import re

DIAGNOSTIC = re.compile(r"( *)/\\\r\n\*\*\*\* ([^\r\n]*)\r\n")
MAX_READINGS = 32


# Include files open one inside the other at most (mivo refuses an #include past them).
MAX_INCLUDE_DEPTH = 101


class Reading:
    """One way mivo may have read the files so far: the main file (index, next piece), the
    include files open one inside the other as a tuple of (file, next piece), the innermost
    last, and the pieces taken so far as a chain (previous chain, (file, piece index)) for
    the final reading's places."""

    __slots__ = ("main", "mpos", "incs", "chain")

    def __init__(self, main, mpos, incs, chain):
        self.main, self.mpos, self.incs, self.chain = main, mpos, incs, chain

    def key(self):
        return (self.main, self.mpos, tuple((id(f), p) for f, p in self.incs))


def listed(piece):
    """The bytes the listing holds for a piece: ';', the piece, a line end (CR LF), whatever
    the piece holds. A piece holds no newline but at its end, so a listed line ends at the
    first CR LF after its ';'."""
    end = "" if piece.endswith("\n") else "\n"
    return (";" + piece + end).replace("\n", "\r\n")


class Walk:
    """The output cut into segments: ("list", text, place), ("diag", text, place, message,
    column) and ("asm", text, place); place is (SourceFile, piece index) of the piece read
    last, or None before the first. finished: the whole program was read. code: the text
    of the "asm" segments, mivo's output without the listing and the diagnostics."""

    def __init__(self, text, mains, includes):
        self.mains = mains
        self.includes = includes
        readings = [self._settle(Reading(0, 0, (), None))]
        kinds = []  # (kind, start, end, message, column), the same for every reading
        diagnostics = {m.start(): m for m in DIAGNOSTIC.finditer(text)}
        starts = sorted(diagnostics)
        ahead = {}  # a listed form -> where it is found next (-1: nowhere further)
        pos = 0
        while pos < len(text):
            m = diagnostics.get(pos)
            if m:
                kinds.append(("diag", pos, m.end(), m.group(2), len(m.group(1)) + 1))
                pos = m.end()
                continue
            taken, length, forms = [], 0, []
            for r in readings:
                if r.main >= len(mains):
                    continue
                f, i = self._next(r)
                form = listed(f.pieces[i])
                forms.append(form)
                if text.startswith(form, pos) and len(form) >= length:
                    if len(form) > length:
                        taken, length = [], len(form)
                    taken.extend(self._take(r, f, i))
            if taken:
                kinds.append(("list", pos, pos + length, None, 0))
                pos += length
                readings = self._unique(taken)
                continue
            # Code, up to where the next listed line or diagnostic begins (mivo lists a line
            # when it reads it, which may be in mid-line of the code it writes).
            end = len(text)
            for form in forms:
                found = ahead.get(form)
                if found is None or 0 <= found <= pos:
                    found = text.find(form, pos + 1)
                    ahead[form] = found
                if 0 < found < end:
                    end = found
            k = bisect.bisect_right(starts, pos)
            if k < len(starts) and starts[k] < end:
                end = starts[k]
            kinds.append(("asm", pos, end, None, 0))
            pos = end
        done = [r for r in readings if r.main >= len(mains)]
        self.finished = bool(done)
        self.text = text
        self.chain = (done or readings)[0].chain
        self.segments = self._place(text, kinds, self.chain)
        self.code = "".join(seg[1] for seg in self.segments if seg[0] == "asm")

    def realign(self, plain):
        """Cuts the output anew so that its code is plain, mivo's output without the listing,
        when the walk took a line of code for a listed line (an #asm block can copy a line
        that reads as the next line listed). The listed lines are the same, in the same
        order; each goes where the code around it is plain's. A listed line begins at a ';',
        so the code runs from one ';' to the next are the only other choice; where both fit,
        code is tried first. Returns whether it could."""
        if not self.finished or any(seg[0] == "diag" for seg in self.segments):
            return False
        text = self.text
        forms = [listed(f.pieces[i]) for f, i in
                 (seg[2] for seg in self.segments if seg[0] == "list")]
        i = q = pos = 0
        cuts, choices, seen = [], [], set()  # cuts: (kind, start, end)
        while not (i == len(forms) and q == len(plain) and pos == len(text)):
            moved = False
            if (i, q) not in seen:  # a state met again is one that failed
                seen.add((i, q))
                form = i < len(forms) and text.startswith(forms[i], pos)
                end = text.find(";", pos + 1)
                end = len(text) if end < 0 else end
                code = pos < len(text) and text[pos:end] == plain[q:q + end - pos]
                if code:
                    if form:
                        choices.append((i, q, pos, len(cuts)))
                    cuts.append(("asm", pos, end))
                    q, pos, moved = q + end - pos, end, True
                elif form:
                    cuts.append(("list", pos, pos + len(forms[i])))
                    i, pos, moved = i + 1, pos + len(forms[i]), True
            if not moved:
                if not choices:
                    return False
                i, q, pos, kept = choices.pop()
                del cuts[kept:]
                cuts.append(("list", pos, pos + len(forms[i])))
                i, pos = i + 1, pos + len(forms[i])
        kinds = []
        for kind, start, end in cuts:
            if kind == "asm" and kinds and kinds[-1][0] == "asm":
                kinds[-1] = ("asm", kinds[-1][1], end, None, 0)
            else:
                kinds.append((kind, start, end, None, 0))
        self.segments = self._place(text, kinds, self.chain)
        self.code = plain
        return True

    def _next(self, r):
        if r.incs:
            return r.incs[-1]
        return self.mains[r.main], r.mpos

    def _settle(self, r):
        """Steps over the ends of files: an include file that has ended gives way to the one
        that included it, a main file that has ended to the next one."""
        while True:
            while r.incs and r.incs[-1][1] >= len(r.incs[-1][0].pieces):
                r.incs = r.incs[:-1]
            if r.incs:
                return r
            if r.main >= len(self.mains) or r.mpos < len(self.mains[r.main].pieces):
                return r
            r.main, r.mpos = r.main + 1, 0

    def _take(self, r, f, i):
        """The readings after taking piece i of f: on, and, after an "#include" line, also
        with the named file opened inside the one being read (when it opens, and the nest
        is not full)."""
        chain = (r.chain, (f, i))
        if r.incs:
            mpos, incs = r.mpos, r.incs[:-1] + ((r.incs[-1][0], r.incs[-1][1] + 1),)
        else:
            mpos, incs = r.mpos + 1, ()
        after = []
        inc = self.includes.get((f, i))
        if inc is not None and inc.target is not None and len(r.incs) < MAX_INCLUDE_DEPTH:
            after.append(self._settle(Reading(r.main, mpos, incs + ((inc.target, 0),), chain)))
        after.append(self._settle(Reading(r.main, mpos, incs, chain)))
        return after

    @staticmethod
    def _unique(readings):
        seen, out = set(), []
        for r in readings:
            if r.key() not in seen:
                seen.add(r.key())
                out.append(r)
        return out[:MAX_READINGS]

    @staticmethod
    def _place(text, kinds, chain):
        places = []
        while chain is not None:
            chain, place = chain
            places.append(place)
        places.reverse()
        segments, taken, place = [], 0, None
        for kind, start, end, message, column in kinds:
            if kind == "list":
                place = places[taken] if taken < len(places) else place
                taken += 1
            if kind == "diag":
                segments.append((kind, text[start:end], place, message, column))
            else:
                segments.append((kind, text[start:end], place))
        return segments

"""A C source file as mivo reads it: DOS text cut into the pieces its line reader delivers.

mivo reads a file as DOS text (CR LF is one newline, a lone CR stays, a Ctrl-Z byte ends the
file, a NUL byte reads as a blank) in pieces of at most 126 characters, each ending after a
newline; a longer physical line arrives as several pieces. The pieces are the very text that
mivo lists. Every piece knows the physical line it belongs to, so that a place in mivo's
listing can be turned into FILE:LINE and the line as it stands in the file.
"""

import re

PIECE_CHARS = 126
CTRL_Z = "\x1a"
NUL = "\0"


class SourceFile:
    """path: where the file is read; name: how messages name it (as the user wrote it)."""

    def __init__(self, path, name):
        self.path = path
        self.name = name
        with open(path, "rb") as f:
            data = f.read().decode("latin-1")
        end = data.find(CTRL_Z)
        if end >= 0:
            data = data[:end]
        # CR LF is one newline wherever it falls, even across the end of a piece: the line
        # reader takes a CR together with the byte after it.
        text = data.replace("\r\n", "\n").replace(NUL, " ")
        self.lines = text.split("\n")
        if self.lines and self.lines[-1] == "":
            self.lines.pop()  # the newline of the last line ends it; it opens no line
        self.pieces = []       # the text of each piece, as read
        self.piece_line = []   # the physical line (counted from 1) of each piece
        for number, line in enumerate(self.lines, 1):
            full = line + "\n" if number < len(self.lines) or text.endswith("\n") else line
            for start in range(0, len(full), PIECE_CHARS):
                self.pieces.append(full[start:start + PIECE_CHARS])
                self.piece_line.append(number)

    def line_text(self, number):
        """The physical line as it stands in the file (a NUL byte as the blank mivo reads),
        without its line end."""
        return self.lines[number - 1] if 0 < number <= len(self.lines) else ""


def include_name(raw):
    """The file name mivo takes from a line that holds "#include", as it would open it, or
    None when the line holds no "#include" or no name follows it on the line. After the
    directive: blanks, an optional '"' or '<', then everything up to '"', '>' or the line's
    end (the delimiters need not match); a bare name keeps one blank for trailing blanks."""
    at = raw.find("#include")
    if at < 0:
        return None
    rest = raw[at + len("#include"):].rstrip("\n")
    i = 0
    while i < len(rest) and is_blank(rest[i]):
        i += 1
    bare = True
    if i < len(rest) and rest[i] in "\"<":
        bare = False
        i += 1
    name = []
    while i < len(rest) and rest[i] not in "\">":
        name.append(rest[i])
        i += 1
    text = "".join(name)
    if bare:
        text = re.sub(r"/\*.*?(\*/|$)", "", text)
        # Outside quotes the preprocessor has made each run of blanks one blank.
        words = text.split()
        text = " ".join(words) + (" " if words and is_blank(text[-1]) else "")
    return text or None


def is_blank(c):
    """mivo's white space: codes 1 to 32 and every byte above 127."""
    code = ord(c)
    return 0 < code <= 32 or code >= 128

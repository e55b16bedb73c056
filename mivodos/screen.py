"""The final screen of a program run by mivo-dos run: --screen prints it as text, --screenshot
draws it into a PNG file.

The starter (errto.nasm, built with SCREENFILE) writes the screen into a file in its folder
(IO/S, opened before that folder's drive was unmounted) when the program has ended: 8 bytes (the video mode, the columns, the lines, 0, the offset
of the shown page as a word, 0, 0), then for a text mode (0-3, 7) each character and its
attribute and the BIOS's 8x16 font (256 characters of 16 bytes), for mode 13h the 64000
pixels and the palette (256 entries of red, green and blue, 0-63). Any other mode is only
named. The characters are code page 437, the PC's own, and are printed in UTF-8.
"""

import struct
import zlib

from .errors import BuildError

TEXT_MODES = (0, 1, 2, 3, 7)
VGA_MODE = 0x13
FONT_BYTES = 256 * 16

# What the characters 0-31 and 127 show on the PC's screen (the rest: Python's cp437).
LOW_GLYPHS = (" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")

# The 16 colours of the text screen, as the VGA shows them.
TEXT_COLOURS = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]


class Screen:
    """The screen as the starter wrote it: mode, cols, rows and, for a text mode, cells
    (bytes: character, attribute, ...) and font; for mode 13h, pixels and palette."""

    def __init__(self, data):
        if len(data) < 8:
            raise BuildError("the program's screen could not be read (DOSBox wrote no "
                             "screen file)")
        self.mode, self.cols, self.rows = data[0], data[1], data[2]
        body = data[8:]
        self.cells = self.font = self.pixels = self.palette = None
        if self.mode in TEXT_MODES:
            n = self.cols * self.rows * 2
            if len(body) < n + FONT_BYTES:
                raise BuildError("the program's screen file is cut short")
            self.cells, self.font = body[:n], body[n:n + FONT_BYTES]
        elif self.mode == VGA_MODE:
            if len(body) < 64000 + 768:
                raise BuildError("the program's screen file is cut short")
            self.pixels, self.palette = body[:64000], body[64000:64000 + 768]

    @property
    def is_text(self):
        return self.cells is not None

    def mode_name(self):
        return f"{self.mode:02X}h"


def glyph(code):
    """The character that the byte code shows on the screen."""
    if code < 32:
        return LOW_GLYPHS[code]
    if code == 127:
        return "⌂"
    if code == 255:
        return " "
    return bytes([code]).decode("cp437")


def text_lines(screen, attributes=False):
    """The text screen as lines (trailing blanks dropped); with attributes, each line is
    followed by one of its attributes as runs AA*N (two hex digits, the count)."""
    lines = []
    for r in range(screen.rows):
        row = screen.cells[r * screen.cols * 2:(r + 1) * screen.cols * 2]
        lines.append("".join(glyph(c) for c in row[0::2]).rstrip(" "))
        if attributes:
            runs, attrs = [], row[1::2]
            k = 0
            while k < len(attrs):
                j = k
                while j < len(attrs) and attrs[j] == attrs[k]:
                    j += 1
                runs.append(f"{attrs[k]:02X}*{j - k}")
                k = j
            lines.append(" ".join(runs))
    return lines


def rgb_rows(screen):
    """(width, height, rows of RGB bytes) of the screen as the monitor shows it."""
    if screen.pixels is not None:
        pal = bytes(min(255, v * 255 // 63) for v in screen.palette)
        rows = []
        for y in range(200):
            line = bytearray()
            for p in screen.pixels[y * 320:(y + 1) * 320]:
                line += pal[p * 3:p * 3 + 3]
            rows.append(bytes(line))
        return 320, 200, rows
    cw = 8
    width, height = screen.cols * cw, screen.rows * 16
    rows = []
    for r in range(screen.rows):
        cells = screen.cells[r * screen.cols * 2:(r + 1) * screen.cols * 2]
        for line in range(16):
            out = bytearray()
            for c in range(screen.cols):
                code, attr = cells[2 * c], cells[2 * c + 1]
                fg, bg = TEXT_COLOURS[attr & 15], TEXT_COLOURS[(attr >> 4) & 7]
                bits = screen.font[code * 16 + line]
                for b in range(cw):
                    out += bytes(fg if bits & (0x80 >> b) else bg)
            rows.append(bytes(out))
    return width, height, rows


def png(width, height, rows):
    """A PNG file (8-bit RGB, no filtering) of the rows."""
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_screenshot(screen, path):
    if not screen.is_text and screen.pixels is None:
        raise BuildError(f"{path}: the program ended in video mode {screen.mode_name()}, "
                         "which --screenshot cannot draw (text modes and 13h only)")
    data = png(*rgb_rows(screen))
    with open(path, "wb") as f:
        f.write(data)

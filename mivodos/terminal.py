"""mivo-dos run at a terminal: what the user types becomes the program's keyboard.

DOSBox runs headless, so it has no keyboard of its own. While the program runs the
terminal is in raw mode (no echo, no line editing, no signals from keys), every key typed
is turned into the BIOS key word the PC's keyboard gives for it (scan code and character;
the cursor keys, Home, End, PgUp, PgDn, Ins, Del and F1-F10 from the terminal's escape
sequences) and appended to the key file in the starter's folder (IO/K), from which the
starter (errto.nasm, built with KEYFILE; it opened the file before that folder's drive was
unmounted, as a handle the program does not inherit) puts them into the BIOS keyboard
buffer whenever the program asks for a key. So getch, kbhit, the BIOS's INT 16h and DOS's
line input (echoed by the starter) all see them as keys. Ctrl-C stops the run (status 130)
and Ctrl-\\ quits it (131), as the signals would; the terminal's settings come back on
every way out.
"""

import os
import select
import signal
import termios
import time
from contextlib import contextmanager

from . import lifetime

# Scan codes of the US keyboard for the characters typed.
_ROWS = [(0x02, "1234567890-="), (0x10, "qwertyuiop[]"), (0x1E, "asdfghjkl;'`"),
         (0x2B, "\\zxcvbnm,./")]
_SHIFTED = {"!": "1", "@": "2", "#": "3", "$": "4", "%": "5", "^": "6", "&": "7", "*": "8",
            "(": "9", ")": "0", "_": "-", "+": "=", "{": "[", "}": "]", ":": ";", '"': "'",
            "~": "`", "|": "\\", "<": ",", ">": ".", "?": "/"}
SCAN = {}
for first, keys in _ROWS:
    for k, ch in enumerate(keys):
        SCAN[ch] = first + k
SCAN[" "] = 0x39

ENTER, BACKSPACE, TAB, ESC = 0x1C0D, 0x0E08, 0x0F09, 0x011B

# Extended keys: character 0, the scan code high.
EXTENDED = {"A": 0x48, "B": 0x50, "C": 0x4D, "D": 0x4B, "H": 0x47, "F": 0x4F}
TILDE_KEYS = {1: 0x47, 2: 0x52, 3: 0x53, 4: 0x4F, 5: 0x49, 6: 0x51, 7: 0x47, 8: 0x4F,
              11: 0x3B, 12: 0x3C, 13: 0x3D, 14: 0x3E, 15: 0x3F, 17: 0x40, 18: 0x41,
              19: 0x42, 20: 0x43, 21: 0x44}
SS3_KEYS = {"P": 0x3B, "Q": 0x3C, "R": 0x3D, "S": 0x3E}

STOP_KEYS = {3: signal.SIGINT, 0x1C: signal.SIGQUIT}


def char_word(ch):
    """The key word of a typed character (None: none on the PC's keyboard)."""
    code = ord(ch)
    if ch in ("\r", "\n"):
        return ENTER
    if ch in ("\x7f", "\b"):
        return BACKSPACE
    if ch == "\t":
        return TAB
    if code < 32:  # Ctrl and a letter
        letter = chr(code + 96)
        return (SCAN.get(letter, 0) << 8) | code
    lower = ch.lower()
    scan = SCAN.get(lower) or SCAN.get(_SHIFTED.get(ch, ""), 0)
    if code < 128:
        return (scan << 8) | code
    try:
        return ch.encode("cp437")[0]
    except UnicodeEncodeError:
        return None


def translate(data):
    """(key words, the bytes left over: the start of an escape sequence or of a UTF-8
    character that the next read completes)."""
    words = []
    i = 0
    while i < len(data):
        b = data[i]
        if b == 0x1B:
            if i + 1 == len(data):
                return words, data[i:]
            nxt = chr(data[i + 1])
            if nxt == "[":
                j = i + 2
                while j < len(data) and 0x30 <= data[j] <= 0x3F:
                    j += 1
                if j == len(data):
                    return words, data[i:]
                final = chr(data[j])
                params = data[i + 2:j].decode("ascii", "replace").split(";")
                if final in EXTENDED:
                    words.append(EXTENDED[final] << 8)
                elif final == "~" and params[0].isdigit() and int(params[0]) in TILDE_KEYS:
                    words.append(TILDE_KEYS[int(params[0])] << 8)
                i = j + 1
                continue
            if nxt == "O":
                if i + 2 == len(data):
                    return words, data[i:]
                final = chr(data[i + 2])
                if final in SS3_KEYS:
                    words.append(SS3_KEYS[final] << 8)
                elif final in EXTENDED:
                    words.append(EXTENDED[final] << 8)
                i += 3
                continue
            words.append(ESC)
            i += 1
            continue
        if b >= 0x80:  # a UTF-8 character
            n = 2 if b < 0xE0 else 3 if b < 0xF0 else 4
            if i + n > len(data):
                return words, data[i:]
            ch = data[i:i + n].decode("utf-8", "replace")
            i += n
        else:
            ch = chr(b)
            i += 1
        if len(ch) == 1 and ord(ch) in STOP_KEYS:
            raise lifetime.Stopped(STOP_KEYS[ord(ch)])
        w = char_word(ch)
        if w is not None:
            words.append(w)
    return words, b""


class Keyboard:
    """Reads the terminal without waiting and appends the key words to the key file."""

    LONE_ESC_SECONDS = 0.05  # an escape not followed within this is the Esc key

    def __init__(self, fd, path):
        self.fd = fd
        self.path = path
        self.rest = b""
        self.rest_since = 0.0
        with open(path, "wb"):
            pass

    def pump(self):
        data = b""
        while select.select([self.fd], [], [], 0)[0]:
            try:
                chunk = os.read(self.fd, 1024)
            except (BlockingIOError, InterruptedError):
                break
            except OSError:  # the terminal has gone (a hang-up): no more keys
                chunk = b""
            if not chunk:
                break
            data += chunk
        if data:
            words, self.rest = translate(self.rest + data)
            self.rest_since = time.monotonic()
        elif self.rest and time.monotonic() - self.rest_since > self.LONE_ESC_SECONDS:
            rest, words = self.rest, []
            if rest[:1] == b"\x1b":
                words, rest = [ESC], rest[1:]
            more, self.rest = translate(rest)
            words += more
        else:
            return
        if words:
            with open(self.path, "ab") as f:
                f.write(b"".join(w.to_bytes(2, "little") for w in words))


@contextmanager
def raw(fd):
    """The terminal fd in raw mode for the duration, its settings given back on the way
    out, whichever it is (a stop signal raises through here)."""
    saved = termios.tcgetattr(fd)
    mode = termios.tcgetattr(fd)
    mode[0] &= ~(termios.ICRNL | termios.IXON | termios.INLCR | termios.IGNCR)
    mode[3] &= ~(termios.ICANON | termios.ECHO | termios.ISIG | termios.IEXTEN)
    mode[6][termios.VMIN] = 1
    mode[6][termios.VTIME] = 0
    with lifetime.signals_held():
        termios.tcsetattr(fd, termios.TCSANOW, mode)
    try:
        yield
    finally:
        with lifetime.signals_held():
            try:
                termios.tcsetattr(fd, termios.TCSADRAIN, saved)
            except termios.error:  # the terminal has gone
                pass


def is_terminal(fd=0):
    """Whether fd is a terminal that this process may read keys from: one whose foreground
    it is (a run in the background, mivo-dos run prog.c &, keeps an empty input, as a
    change of the terminal's settings would stop it)."""
    try:
        return os.isatty(fd) and os.tcgetpgrp(fd) == os.getpgrp()
    except OSError:
        return False

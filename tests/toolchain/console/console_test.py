#!/usr/bin/env python3
"""Tests of mivo-dos run with a person at a terminal and with the screen: keys typed into a
pseudo-terminal reach the program (getch, kbhit, DOS's line input with its editing, the
cursor keys), Ctrl-C stops the run and the terminal's settings come back; --screen,
--screen=attr and --screenshot show the screen the program ended with; the bios example.

    tests/toolchain/console/console_test.py --mivo BUILD/mivo

Status 77 (a skip) when dosbox, nasm or binutils are missing, except under CI=true, where
that is a failure."""

import datetime
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
EXAMPLES = os.path.join(ROOT, "examples")
sys.path.insert(0, ROOT)
sys.path.insert(0, os.path.dirname(HERE))  # tests/toolchain
import with_mivo  # noqa: E402
from mivodos import terminal  # noqa: E402

MIVO = None  # set from --mivo
NEEDED = ("dosbox", "nasm", "ld", "ar", "objcopy")

FIRST_C = """main()
{
  int n;
  int i;
  printf("How many squares? ");
  if (scanf("%d", &n) != 1) exit(1);
  for (i = 1; i <= n; i++) printf("%d ", i * i);
  printf("\\n");
}
"""

# Prints the code of each key (an extended key as 0 and its scan code) once kbhit says one
# waits; q ends it.
KEYS_C = r"""
main()
{
    int c;
    printf("ready\n");
    for (;;) {
        while (!kbhit())
            ;
        c = getch();
        printf("[%d]", c);
        if (c == 'q') break;
    }
    printf("\n");
}
"""

CONIO_C = r"""
#include <conio.h>
main()
{
    clrscr();
    gotoxy(3, 2);
    textcolor(YELLOW);
    textbackground(BLUE);
    cputs("Hi");
    textattr(LIGHTGRAY);
    gotoxy(200, 1);
    putch('!');
    gotoxy(1, 4);
    cprintf("%d-%s", 42, "x");
    printf("no newline");
}
"""

GRAPH_C = r"""
#include <graph.h>
main(argc, argv) int argc, *argv;
{
    setmode(atoi(argv[1]));
    putpixel(1, 1, 15);
}
"""

# What a program sees of the starter's files: its drive, and handles past the five standard
# ones (the key file and the screen file are the starter's own); then a key and the screen.
SHUT_C = r"""
#include <conio.h>
#include <dos.h>
main()
{
    int r[8], h, open;
    printf("E:\\K %s\n", fopen("E:\\K", "r") ? "there" : "none");
    printf("E:\\S %s\n", fopen("E:\\S", "w") ? "written" : "none");
    open = 0;
    for (h = 5; h < 20; h++) {
        r[AX] = 0x4400;
        r[BX] = h;
        intdos(r, r);
        if (!r[CFLAG]) open++;
    }
    printf("handles open past 4: %d\n", open);
    cputs("on the screen");
    printf("key %d\n", getch());
}
"""

SHUT_OUT = b"E:\\K none\nE:\\S none\nhandles open past 4: 0\nkey 120\n"


class Pty:
    """A command at a pseudo-terminal: what it writes, keys typed when a text has shown."""

    def __init__(self, argv, cwd):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            try:
                os.chdir(cwd)
                os.execvp(argv[0], argv)
            finally:
                os._exit(127)
        self.out = b""

    def read_until(self, text, seconds=60):
        end = time.monotonic() + seconds
        while text not in self.out and time.monotonic() < end:
            if select.select([self.fd], [], [], 0.1)[0]:
                try:
                    data = os.read(self.fd, 4096)
                except OSError:  # the command has ended
                    break
                if not data:
                    break
                self.out += data
        return text in self.out

    def type(self, keys):
        os.write(self.fd, keys)

    def finish(self, seconds=60):
        """The exit status, and the output to the end."""
        self.read_until(b"\0never", seconds)
        _, status = os.waitpid(self.pid, 0)
        os.close(self.fd)
        return os.waitstatus_to_exitcode(status)


class Base(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="mivo-console-")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def write(self, name, text):
        with open(os.path.join(self.work, name), "w") as f:
            f.write(text)
        return name

    def mivo_dos(self, *words):
        return [sys.executable, MIVO_DOS, "run", "--mivo", MIVO] + list(words)

    def run_piped(self, *words, stdin=b""):
        return subprocess.run(self.mivo_dos(*words), cwd=self.work, input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=180)


class TerminalTest(Base):
    def converse(self, argv, steps):
        """Runs argv at a pseudo-terminal: for each (text, keys), waits until the text has
        shown, then types the keys. Gives (output, status)."""
        p = Pty(argv, self.work)
        for text, keys in steps:
            self.assertTrue(p.read_until(text), f"{text!r} did not show: {p.out!r}")
            p.type(keys)
        status = p.finish()
        return p.out.replace(b"\r", b""), status

    def test_hilo_takes_typed_guesses(self):
        out, status = self.converse(
            self.mivo_dos("--timeout", "60", os.path.join(EXAMPLES, "hilo.c"), "--", "7"),
            [(b"Try  1", b"50\r"), (b"Try  2", b"75\r"), (b"Try  3", b"6\x7f62\r"),
             (b"Try  4", b"65\r")])
        self.assertIn(b"Try  1 of 10: 50\n  higher\nTry  2 of 10: 75\n  lower\n", out)
        self.assertIn(b"Yes, 65! Found in 4 tries.\n", out)
        self.assertEqual(status, 4)

    def test_first_program_reads_a_typed_line(self):
        # The line is edited as DOS does: Backspace takes the 4 back, a cursor key is not
        # taken into it; the echo comes with the program's output.
        self.write("first.c", FIRST_C)
        out, status = self.converse(self.mivo_dos("--timeout", "60", "first.c"),
                                    [(b"squares? ", b"54\x7f"), (b"\x08 \x08", b"\x1b[A\r")])
        self.assertEqual(out, b"How many squares? 54\x08 \x08\n1 4 9 16 25 \n")
        self.assertEqual(status, 0)

    def test_keys_and_kbhit(self):
        self.write("keys.c", KEYS_C)
        out, status = self.converse(
            self.mivo_dos("--timeout", "60", "keys.c"),
            [(b"ready", b"a"), (b"[97]", b"\x1b[A"), (b"[72]", b"\x1b[D\x1bOP"),
             (b"[59]", b"\x1b"), (b"[27]", b"\xc3\xa9q")])
        self.assertIn(b"[97][0][72][0][75][0][59][27][130][113]\n", out)
        self.assertEqual(status, 0)

    def test_ctrl_c_stops_and_the_terminal_comes_back(self):
        # stty -g before and after: the settings are the same, though mivo-dos changed them
        # while the program ran.
        self.write("first.c", FIRST_C)
        command = " ".join(self.mivo_dos("first.c"))
        p = Pty(["sh", "-c", f"stty -g; {command}; echo status $?; stty -g"], self.work)
        self.assertTrue(p.read_until(b"squares? "), p.out)
        p.type(b"1\x03")
        p.finish()
        lines = p.out.replace(b"\r", b"").split(b"\n")
        settings = [line for line in lines if line.count(b":") > 10]
        self.assertEqual(len(settings), 2, p.out)
        self.assertEqual(settings[0], settings[1])
        self.assertIn(b"status 130", p.out)


class ScreenTest(Base):
    def test_screen_with_attributes(self):
        self.write("conio.c", CONIO_C)
        proc = self.run_piped("--screen=attr", "conio.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        lines = proc.stdout.decode("utf-8").split("\n")
        # The program's output first, then the screen on a line of its own; the place
        # off the screen was ignored (the ! follows Hi).
        self.assertEqual(lines[0], "no newline")
        self.assertEqual(lines[1:9], ["", "07*80", "  Hi!", "07*2 1E*2 07*76", "", "07*80",
                                      "42-x", "07*80"])
        self.assertEqual(len(lines), 1 + 50 + 1)

    def test_screen_in_graphics_mode_and_screenshot_of_mode_4(self):
        self.write("graph.c", GRAPH_C)
        proc = self.run_piped("--screen", "graph.c", "--", "19")
        self.assertEqual(proc.returncode, 0)
        self.assertEqual(proc.stdout, b"")
        self.assertIn(b"video mode 13h, not a text mode", proc.stderr)
        proc = self.run_piped("--screenshot", "g.png", "graph.c", "--", "4")
        self.assertEqual(proc.returncode, 1)
        self.assertIn(b"video mode 04h, which --screenshot cannot draw", proc.stderr)
        self.assertFalse(os.path.exists(os.path.join(self.work, "g.png")))

    def test_screenshot_of_the_text_screen(self):
        self.write("conio.c", CONIO_C)
        proc = self.run_piped("--screenshot", "shot.png", "conio.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        width, height, rows = read_png(os.path.join(self.work, "shot.png"))
        self.assertEqual((width, height), (640, 400))
        # "Hi" at column 3, line 2: the cell's corner is its blue background, and the H has
        # yellow pixels; the cell to its left is black.
        y, x = 16, 16
        self.assertEqual(rows[y][x * 3:x * 3 + 3], bytes((0, 0, 0xAA)))
        self.assertIn(bytes((0xFF, 0xFF, 0x55)),
                      {bytes(rows[y + k][i * 3:i * 3 + 3]) for k in range(16)
                       for i in range(x, x + 8)})
        self.assertEqual(rows[y][(x - 1) * 3:x * 3], bytes(3))

    def test_bios_example(self):
        before = datetime.date.today()
        proc = self.run_piped(os.path.join(EXAMPLES, "bios.c"))
        after = datetime.date.today()
        self.assertEqual(proc.returncode, 0, proc.stderr)
        lines = proc.stdout.decode().replace("\r", "").split("\n")
        # DOSBox's equipment word: no floppy, a maths chip, colour video, 2 serial and 3
        # printer ports.
        self.assertEqual(lines[:8], ["equipment word D426", "  floppy drives  0",
                                     "  maths chip     yes", "  video at start colour",
                                     "  serial ports   2", "  printer ports  3",
                                     "memory           640 KB", "video mode       3, 80 columns"])
        dates = {f"{d:%Y-%m-%d}" for d in (before, after)}
        self.assertIn(lines[8].split()[-1], dates)
        self.assertIn(lines[9].split()[-1], dates)


class ShutInTest(Base):
    def test_key_and_screen_files_out_of_reach(self):
        # At a terminal (the key file), with --screen (the screen file) and both: the
        # program finds neither file, on no drive and through no handle it inherits, and
        # the keys and the screen still work.
        self.write("shut.c", SHUT_C)
        for at_terminal, words in ((False, ["--screen"]), (True, []), (True, ["--screen"])):
            with self.subTest(at_terminal=at_terminal, words=words):
                argv = self.mivo_dos("--timeout", "60", *words, "shut.c")
                if at_terminal:
                    p = Pty(argv, self.work)
                    self.assertTrue(p.read_until(b"handles open"), p.out)
                    p.type(b"x")
                    status = p.finish()
                    out = p.out.replace(b"\r", b"")
                else:
                    proc = subprocess.run(argv, cwd=self.work, input=b"x",
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          timeout=180)
                    status, out = proc.returncode, proc.stdout.replace(b"\r", b"") + proc.stderr
                self.assertEqual(status, 0, out)
                self.assertTrue(out.startswith(SHUT_OUT), out)
                self.assertEqual(b"\non the screen\n" in out, bool(words), out)


class TranslateTest(unittest.TestCase):
    def test_key_words(self):
        cases = [(b"a", [0x1E61]), (b"A", [0x1E41]), (b"1!", [0x0231, 0x0221]),
                 (b"\r", [0x1C0D]), (b"\n", [0x1C0D]), (b"\x7f", [0x0E08]), (b"\t", [0x0F09]),
                 (b"\x1b[A\x1b[B\x1b[C\x1b[D", [0x4800, 0x5000, 0x4D00, 0x4B00]),
                 (b"\x1b[H\x1b[F\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
                  [0x4700, 0x4F00, 0x5200, 0x5300, 0x4900, 0x5100]),
                 (b"\x1bOP\x1b[15~\x1b[21~", [0x3B00, 0x3F00, 0x4400]),
                 (b"\x1b\x1b", [0x011B]), (b"\x01", [0x1E01]), (b"\xc3\xa9", [0x82])]
        for data, words in cases:
            got, rest = terminal.translate(data)
            self.assertEqual((got, rest), (words, b"\x1b" if data == b"\x1b\x1b" else b""),
                             data)

    def test_a_sequence_cut_in_two_waits_for_its_end(self):
        self.assertEqual(terminal.translate(b"x\x1b["), ([0x2D78], b"\x1b["))
        self.assertEqual(terminal.translate(b"\xc3"), ([], b"\xc3"))

    def test_ctrl_c_stops(self):
        with self.assertRaises(terminal.lifetime.Stopped) as caught:
            terminal.translate(b"ab\x03")
        self.assertEqual(caught.exception.signum, 2)


def read_png(path):
    """(width, height, rows) of an 8-bit RGB PNG without filters (as mivo-dos writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat = 8, b""
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IHDR":
            width, height = struct.unpack(">II", data[pos + 8:pos + 16])
        elif kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + size]
        pos += 12 + size
    raw = zlib.decompress(idat)
    stride = width * 3 + 1
    return width, height, [raw[y * stride + 1:(y + 1) * stride] for y in range(height)]


if __name__ == "__main__":
    sys.exit(with_mivo.main(sys.modules[__name__], NEEDED, "the console tests", verbosity=2))

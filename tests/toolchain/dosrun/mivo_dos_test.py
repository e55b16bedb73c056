#!/usr/bin/env python3
"""Tests of mivo-dos itself with the real tools (mivo, nasm, ld, DOSBox): the command line,
build (.COM, .EXE past 64 KiB, the link map, -v, only the C library's modules that are
referenced), run (arguments, standard input, the output as the program writes it, standard
error, exit status, the time limit, --window, a stop from outside) and the messages for
missing tools.

    tests/toolchain/dosrun/mivo_dos_test.py --mivo BUILD/mivo

Status 77 (a skip) when dosbox, nasm or binutils are missing, except under CI=true, where
that is a failure."""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
RUN_DOS_TESTS = os.path.join(ROOT, "tools", "run-dos-tests.py")
README_TEST = os.path.join(ROOT, "tests", "docs", "readme", "readme_test.py")
sys.path.insert(0, ROOT)
from mivodos import VERSION  # noqa: E402
from mivodos import dosbox  # noqa: E402
from mivodos.exe import read_header  # noqa: E402

MIVO = None  # set from --mivo
NEEDED = ("dosbox", "nasm", "ld", "ar", "objcopy", "nm")

# Prints its arguments one to a line, then its standard input in upper case, and the number
# of arguments on its standard error; exits with that number.
ECHO_C = r"""
#define stderr 2
main(argc, argv)
int argc, *argv;
{
    int i, c;
    for (i = 1; i < argc; ++i)
        printf("[%s]\n", argv[i]);
    while ((c = getchar()) != -1)
        putchar(toupper(c));
    fprintf(stderr, "%d\n", argc - 1);
    exit(argc - 1);
}
"""

WAIT_C = r"""
main()
{
    int fp;
    puts("waiting");
    while ((fp = fopen("GO.TXT", "r")) == 0)
        ;
    fclose(fp);
    puts("going");
}
"""

# A DOSBox without a start-up logo, which ends at SIGINT: settings from a named pipe (the
# early start) it reads, then waits for the signal; other starts go to the real DOSBox.
FAKE_DOSBOX = """#!{python}
import os, signal, stat, sys, time
conf = sys.argv[sys.argv.index("-conf") + 1]
if stat.S_ISFIFO(os.stat(conf).st_mode):
    signal.signal(signal.SIGINT, lambda *_: os._exit(0))
    open(conf).read()
    time.sleep(30)
    os._exit(3)
os.execv("{dosbox}", ["{dosbox}"] + sys.argv[1:])
"""

# Opens the named pipe to read DOSBox's settings from and closes it unread, with SIGINT
# held back: the settings come after a second of waiting for the signal to be taken.
SETTINGS_READER_C = """
import os, signal, sys, time
signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGINT})
fd = os.open(sys.argv[1], os.O_RDONLY)
time.sleep(0.1)
os.close(fd)
time.sleep(30)
"""

# Leaves a file behind, writes to the screen and ends with status 3.
WINDOW_C = r"""
main()
{
    int fp;
    fp = fopen("RAN.TXT", "w");
    fputs("ran\n", fp);
    fclose(fp);
    puts("in a window");
    exit(3);
}
"""

LOOP_C = r"""
main()
{
    puts("looping");
    for (;;)
        ;
}
"""


def read_cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read()
    except OSError:
        return b""


def wrap(x):
    return x & 0xFFFF


def big_program():
    """A program whose code (eight long functions) and data (a 30000-byte array) together
    pass 64 KiB, and the number it prints."""
    lines = ["char big[30000];"]
    value = 1
    for i in range(8):
        lines += [f"f{i}(s)", "int s;", "{"]
        for j in range(350):
            k = (i * 350 + j) % 1000 + 1
            lines.append(f"    s = s * 3 + {k};")
            value = wrap(value * 3 + k)
        lines += ["    return s;", "}"]
    lines += ["main()", "{", "    int i, s;", "    s = 1;"]
    lines += [f"    s = f{i}(s);" for i in range(8)]
    lines += ["    for (i = 0; i < 30000; ++i)", "        big[i] = i;",
              "    for (i = 0; i < 30000; ++i)", "        s = s + big[i];",
              '    printf("%u\\n", s);', "}"]
    for i in range(30000):
        b = i & 0xFF
        value = wrap(value + (b - 256 if b >= 128 else b))  # char is signed
    return "\n".join(lines) + "\n", value


class MivoDosTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mivo-dos-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def write(self, name, text):
        with open(os.path.join(self.dir, name), "w") as f:
            f.write(text)
        return name

    def mivo_dos(self, *args, stdin=b"", env=None):
        return subprocess.run([sys.executable, MIVO_DOS] + list(args), cwd=self.dir,
                              input=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=env, timeout=300)

    def test_help_and_version(self):
        for args in (["--help"], ["run", "--help"], ["build", "--help"]):
            proc = self.mivo_dos(*args)
            self.assertEqual(proc.returncode, 0, args)
            self.assertIn(b"usage: mivo-dos", proc.stdout)
        proc = self.mivo_dos("--version")
        self.assertEqual((proc.returncode, proc.stdout), (0, f"mivo-dos {VERSION}\n".encode()))
        proc = self.mivo_dos()
        self.assertEqual(proc.returncode, 2)
        proc = self.mivo_dos("build", "--bogus", "x.c")
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"mivo-dos: unrecognized arguments: --bogus", proc.stderr)

    def test_bare_build_is_quiet_and_verbose_shows_steps_and_banner(self):
        self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
        proc = self.mivo_dos("--mivo", MIVO, "hello.c")
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, b"", b""))
        self.assertTrue(os.path.isfile(os.path.join(self.dir, "HELLO.COM")))
        banner = subprocess.run([MIVO], input=b"", stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE).stderr.splitlines()[0]
        proc = self.mivo_dos("build", "-v", "--mivo", MIVO, "hello.c", "-o", "H.COM")
        self.assertEqual(proc.returncode, 0)
        err = proc.stderr.splitlines()
        self.assertIn(banner, err)
        for step in (b"mivo-dos: mivo hello.c", b"mivo-dos: nasm ", b"mivo-dos: ld ",
                     b"mivo-dos: wrote H.COM"):
            self.assertTrue(any(line.startswith(step) for line in err), step)
        # The compiled C library of the build is used, not compiled again.
        self.assertFalse(any(b"compiling it" in line for line in err))

    def test_compiled_library_made_once_beside_the_compiler(self):
        # A compiler with no compiled library beside it: the first build makes it there.
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        mivo = os.path.join(bin_dir, "mivo")
        shutil.copy(MIVO, mivo)
        self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
        for first in (True, False):
            proc = self.mivo_dos("build", "-v", "--mivo", mivo, "hello.c")
            self.assertEqual(proc.returncode, 0, proc.stderr)
            self.assertEqual(b"compiling it" in proc.stderr, first)
            self.assertIn(os.path.join(bin_dir, "mivolib", "libmivo.a").encode(), proc.stderr)
        proc = self.mivo_dos("run", "HELLO.COM")
        self.assertEqual((proc.returncode, proc.stdout), (0, b"hi\r\n"))

    def test_run_arguments_stdin_and_status(self):
        self.write("echo.c", ECHO_C)
        cases = [  # (arguments, standard input, output, status)
            ([], b"", b"", 0),
            (["one", "two"], b"", b"[one]\r\n[two]\r\n", 2),
            (["--", "-x"], b"abc\n", b"[-x]\r\nABC\r\n", 1),
            (["--", "-o", "X.EXE"], b"", b"[-o]\r\n[X.EXE]\r\n", 2),  # after --: the program's
            (["a", "-v"], b"", b"[a]\r\n[-v]\r\n", 2),
            (["50%"], b"q", b"[50%]\r\nQ", 1),
        ]
        for args, stdin, out, status in cases:
            with self.subTest(args=args):
                proc = self.mivo_dos("run", "--mivo", MIVO, "echo.c", *args, stdin=stdin)
                self.assertEqual((proc.stdout, proc.stderr, proc.returncode),
                                 (out, b"%d\r\n" % status, status))
        # A program built before runs the same; an .EXE too.
        for name in ("ECHO.COM", "ECHO.EXE"):
            self.assertEqual(self.mivo_dos("--mivo", MIVO, "echo.c", "-o", name).returncode, 0)
            proc = self.mivo_dos("run", name, "a", stdin=b"x")
            self.assertEqual((proc.stdout, proc.stderr, proc.returncode),
                             (b"[a]\r\nX", b"1\r\n", 1))

    def test_run_refuses_what_dos_cannot_take(self):
        self.write("echo.c", ECHO_C)
        # An option of mivo-dos right after the program, without --, is a slip.
        for args in (["-o", "E.EXE"], ["--timeout", "5"], ["-l1"]):
            with self.subTest(args=args):
                proc = self.mivo_dos("run", "--mivo", MIVO, "echo.c", *args)
                self.assertEqual((proc.returncode, proc.stdout), (2, b""))
                self.assertIn(f"mivo-dos: {args[0]} after the program would be the program's "
                              "argument".encode(), proc.stderr)
        for args, message in ((["a>b"], b"cannot hold < > or |"),
                              (["x" * 130], b"DOS takes at most 126")):
            proc = self.mivo_dos("run", "--mivo", MIVO, "echo.c", "--", *args)
            self.assertEqual(proc.returncode, 1)
            self.assertIn(message, proc.stderr)

    def test_output_comes_while_the_program_runs(self):
        # The program waits for a file that the test writes only once it has read the
        # first line: unless that line comes while the program runs, it waits to its limit.
        self.write("wait.c", WAIT_C)
        proc = subprocess.Popen([sys.executable, MIVO_DOS, "run", "--timeout", "30",
                                 "--mivo", MIVO, "wait.c"], cwd=self.dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        first = proc.stdout.readline()
        self.write("GO.TXT", "")
        rest, err = proc.communicate(timeout=60)
        self.assertEqual((first, rest, err, proc.returncode),
                         (b"waiting\r\n", b"going\r\n", b"", 0))

    def test_dosbox_that_ends_at_the_early_signal(self):
        # mivo-dos run interrupts DOSBox's start-up logo; a DOSBox that instead ends at
        # that signal is started again the usual way, and the program runs once.
        bin_dir = os.path.join(self.dir, "bin")
        os.mkdir(bin_dir)
        fake = os.path.join(bin_dir, "dosbox")
        with open(fake, "w") as f:
            f.write(FAKE_DOSBOX.format(python=sys.executable, dosbox=shutil.which("dosbox")))
        os.chmod(fake, 0o755)
        self.write("echo.c", ECHO_C)
        env = dict(os.environ, PATH=bin_dir + os.pathsep + os.environ["PATH"])
        proc = self.mivo_dos("run", "-v", "--mivo", MIVO, "echo.c", "x", stdin=b"y", env=env)
        self.assertEqual((proc.returncode, proc.stdout), (1, b"[x]\r\nY"), proc.stderr)
        self.assertIn(b"mivo-dos: dosbox: again", proc.stderr)
        self.assertTrue(proc.stderr.endswith(b"\n1\r\n"), proc.stderr)  # the program's own

    def test_dosbox_gone_before_it_read_its_settings(self):
        # A DOSBox that ends at the early signal may be gone before the settings are
        # written: that is a start to try again, not a broken pipe.
        fifo = os.path.join(self.dir, "dosbox.conf")
        os.mkfifo(fifo)
        reader = subprocess.Popen([sys.executable, "-c", SETTINGS_READER_C, fifo])
        try:
            handed = dosbox.hand_over_settings(reader, fifo, "[sdl]\n", time.monotonic() + 20,
                                               interrupt=True)
        finally:
            reader.kill()
            reader.wait()
        self.assertFalse(handed)

    def test_window(self):
        # In a window (on a virtual X display) the program runs with the keyboard and the
        # screen; the window then waits for a key, so the time limit ends it, and the
        # status is still the program's own.
        if shutil.which("Xvfb") is None:
            if os.environ.get("CI") == "true":
                self.fail("Xvfb is not installed (apt-get install xvfb xauth)")
            self.skipTest("Xvfb is not installed")
        self.write("window.c", WINDOW_C)
        # Xvfb itself, on a free display it names: xvfb-run's status would take the place
        # of the program's when its own clean-up fails.
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-nolisten", "tcp"],
                                pass_fds=(w,), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        try:
            with os.fdopen(r, "rb") as f:
                display = f.readline().decode().strip()
            self.assertTrue(display.isdigit(), "Xvfb named no display")
            proc = subprocess.run([sys.executable, MIVO_DOS, "run", "--window", "--timeout",
                                   "12", "--mivo", MIVO, "window.c"], cwd=self.dir,
                                  env=dict(os.environ, DISPLAY=":" + display),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=120)
        finally:
            xvfb.terminate()
            xvfb.wait()
        self.assertEqual((proc.returncode, proc.stdout), (3, b""), proc.stderr)
        with open(os.path.join(self.dir, "RAN.TXT"), "rb") as f:
            self.assertEqual(f.read(), b"ran\r\n")

    def test_window_needs_a_display(self):
        self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        proc = self.mivo_dos("run", "--window", "--mivo", MIVO, "hello.c", env=env)
        self.assertEqual((proc.returncode, proc.stdout), (1, b""))
        self.assertIn(b"--window needs a display", proc.stderr)

    def test_time_limit(self):
        self.write("loop.c", LOOP_C)
        proc = self.mivo_dos("run", "--timeout", "2", "--mivo", MIVO, "loop.c")
        self.assertEqual(proc.returncode, 124)
        self.assertEqual(proc.stdout, b"looping\r\n")
        self.assertEqual(proc.stderr,
                         b"mivo-dos: LOOP.COM did not end within 2 seconds and was stopped\n")

    def test_files_that_cannot_be_written(self):
        # Said in a line, before anything is built where it can be known, never a traceback.
        self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
        os.mkdir(os.path.join(self.dir, "adir"))
        for args, message in (
                (["-o", "nodir/X.COM"], b"cannot write nodir/X.COM: there is no folder nodir"),
                (["--map", "-o", "nodir/X.EXE"],
                 b"cannot write nodir/X.EXE: there is no folder nodir"),
                (["-o", "adir"], b"cannot write adir: Is a directory"),
                (["--keep", "hello.c/k"], b"--keep hello.c/k: Not a directory")):
            with self.subTest(args=args):
                proc = self.mivo_dos("build", "--mivo", MIVO, "hello.c", *args)
                self.assertEqual((proc.returncode, proc.stderr),
                                 (1, b"mivo-dos: " + message + b"\n"))
        self.assertEqual(sorted(os.listdir(self.dir)), ["adir", "hello.c"])
        self.assertEqual(os.listdir(os.path.join(self.dir, "adir")), [])

    def test_source_bytes_become_no_code(self):
        # mivo reads a NUL byte (and a lone CR) as a blank: in a comment it stays a comment,
        # also where the comment is listed in the assembly (-l1); in a string it is a blank
        # (a CR, a tab, a byte from 128 up stay as they are). Code smuggled into these
        # comments would end the program with status 42.
        smuggled = b"/* note %s MOV AX,4C2AH ;*/\n/* %s INT 21H ;*/\n"
        cases = [  # (name, source, build options, output, status)
            ("note", b"main() {\n" + smuggled % (b"\0", b"\0") + b'  puts("on");\n}\n', [],
             b"on\r\n", 0),
            ("note_l1", b"main() {\n" + smuggled % (b"\0", b"\0") + b'  puts("on");\n}\n',
             ["-l1"], b"on\r\n", 0),
            ("cr_l1", b"main() {\n" + smuggled % (b"\r", b"\r") + b'  puts("on");\n}\n',
             ["-l1"], b"on\r\n", 0),
            ("blank", b"int x;\nmain() {\n  x = 1;\0}\n", [], b"", 0),
            ("string", b'main() {\n  puts("a\0b\tc\xe9d\re");\n  exit(3);\n}\n', [],
             b"a b\tc\xe9d\re\r\n", 3),
        ]
        for name, source, options, out, status in cases:
            with self.subTest(name=name):
                with open(os.path.join(self.dir, name + ".c"), "wb") as f:
                    f.write(source)
                proc = self.mivo_dos("run", *options, "--mivo", MIVO, name + ".c")
                self.assertEqual((proc.stdout, proc.stderr, proc.returncode),
                                 (out, b"", status))

    def test_too_large_is_said_in_one_line(self):
        # The checks of the linker scripts, without the addresses that then do not fit.
        self.write("data.c", "char a[30000], b[30000], c[6000];\nmain()\n{\n}\n")
        for output, message in (
                ("DATA.COM", b"the program is too large for a .COM file: build a .EXE "
                             b"(-o NAME.EXE), whose code and data may take 64 KiB each"),
                ("DATA.EXE", b"the data of the program is larger than 64 KiB less 512 bytes "
                             b"for the stack")):
            with self.subTest(output=output):
                proc = self.mivo_dos("build", "--mivo", MIVO, "data.c", "-o", output)
                self.assertEqual((proc.returncode, proc.stderr),
                                 (1, b"mivo-dos: " + message + b"\n"))

    def test_puts_alone_carries_no_printf(self):
        # The C library's modules are linked only when referenced: hello, with one puts,
        # has none of printf's or scanf's, and its size is the guide's.
        shutil.copy(os.path.join(ROOT, "examples", "hello.c"), self.dir)
        proc = self.mivo_dos("build", "--mivo", MIVO, "--map", "hello.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.dir, "HELLO.MAP")) as f:
            modules = set(re.findall(r"libmivo\.a\((\w+)\.o\)", f.read()))
        self.assertIn("puts", modules)
        self.assertEqual(modules & {"printf", "format", "sprintf", "scan", "scanf"}, set())
        with open(os.path.join(ROOT, "docs", "language.md")) as f:
            claim = re.search(r"hello,\s+with one `puts`, is about ([0-9.]+) KB", f.read())
        self.assertIsNotNone(claim, "docs/language.md no longer gives hello's size")
        size = os.path.getsize(os.path.join(self.dir, "HELLO.COM"))
        self.assertAlmostEqual(size / 1000, float(claim.group(1)), delta=0.1,
                               msg=f"HELLO.COM is {size} bytes")

    def test_stopped_from_outside(self):
        # The reader of the output goes away, or SIGTERM or SIGHUP comes: mivo-dos ends
        # quietly and DOSBox, in a session of its own, ends with it.
        self.write("loop.c", LOOP_C)
        self.write("many.c", 'main()\n{\n    for (;;)\n        puts("a line");\n}\n')
        for prog, signum, status in (("many.c", None, 141), ("loop.c", signal.SIGTERM, 143),
                                     ("loop.c", signal.SIGHUP, 129)):
            with self.subTest(prog=prog, signum=signum):
                tmp = os.path.join(self.dir, f"tmp-{status}")
                os.mkdir(tmp)
                proc = subprocess.Popen([sys.executable, MIVO_DOS, "run", "--mivo", MIVO, prog],
                                        cwd=self.dir, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                        env=dict(os.environ, TMPDIR=tmp))
                first = proc.stdout.readline()  # the program runs
                if signum is None:
                    proc.stdout.close()
                else:
                    proc.send_signal(signum)
                try:
                    proc.wait(timeout=30)
                finally:
                    proc.kill()
                err = proc.stderr.read()
                proc.stderr.close()
                if signum is not None:
                    proc.stdout.close()
                self.assertEqual((first, proc.returncode, err),
                                 (b"a line\r\n" if signum is None else b"looping\r\n",
                                  status, b""))
                self.assertEqual(os.listdir(tmp), [])  # its folders removed
                left = [pid for pid in os.listdir("/proc") if pid.isdigit()
                        and tmp.encode() in read_cmdline(pid)]
                self.assertEqual(left, [], "DOSBox still runs")

    def test_exe_past_64k_and_the_link_map(self):
        text, value = big_program()
        self.write("big.c", text)
        proc = self.mivo_dos("--mivo", MIVO, "big.c")
        self.assertEqual((proc.returncode, proc.stderr), (1,
                         b"mivo-dos: the program is too large for a .COM file: build a .EXE "
                         b"(-o NAME.EXE), whose code and data may take 64 KiB each\n"))
        proc = self.mivo_dos("--mivo", MIVO, "big.c", "-o", "BIG.EXE", "--map")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.dir, "BIG.EXE"), "rb") as f:
            data = f.read()
        header = read_header(data)
        self.assertGreater(len(data), 65536)
        self.assertGreaterEqual(header["relocations"], 1)  # the start-up's MOV DX,DATA
        self.assertEqual(header["pages"], (len(data) + 511) // 512)
        with open(os.path.join(self.dir, "BIG.MAP")) as f:
            link_map = f.read()
        self.assertRegex(link_map, r"\n +0x[0-9a-f]+ +_main\n")  # the address of main
        self.assertNotIn("mivo-dos-", link_map)  # modules named without the build's folder
        proc = self.mivo_dos("run", "BIG.EXE")
        self.assertEqual((proc.stdout, proc.returncode), (f"{value}\r\n".encode(), 0),
                         proc.stderr)

    def test_no_compiler_built_yet(self):
        # A source tree before tools/setup.sh: the message says what builds the compiler.
        tree = os.path.join(self.dir, "tree")
        shutil.copytree(os.path.join(ROOT, "mivodos"), os.path.join(tree, "mivodos"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(os.path.join(ROOT, "doslib"), os.path.join(tree, "doslib"))
        self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
        env = {k: v for k, v in os.environ.items() if k != "MIVO"}
        env["PATH"] = os.pathsep.join(p for p in env.get("PATH", "").split(os.pathsep)
                                      if not os.path.isfile(os.path.join(p, "mivo")))
        proc = subprocess.run([sys.executable, os.path.join(tree, "mivodos", "mivo-dos"), "run",
                               "hello.c"], cwd=self.dir, env=env, stdin=subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        self.assertEqual((proc.returncode, proc.stderr.decode()), (1,
                         f"mivo-dos: mivo not found: there is no {tree}/build/mivo; "
                         f"{tree}/tools/setup.sh builds it (or name one with --mivo)\n"))

    def test_missing_tools(self):
        # A PATH with every program the tools need but one.
        for missing, message in (("dosbox", b"mivo-dos: dosbox is not installed"),
                                 ("nasm", b"mivo-dos: nasm is not installed")):
            with self.subTest(missing=missing):
                bin_dir = os.path.join(self.dir, "bin-" + missing)
                os.mkdir(bin_dir)
                for tool in NEEDED + ("python3",):
                    if tool != missing:
                        os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
                self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
                env = dict(os.environ, PATH=bin_dir)
                proc = self.mivo_dos("run", "--mivo", MIVO, "--keep", "k", "hello.c", env=env)
                self.assertEqual(proc.returncode, 1)
                self.assertIn(message, proc.stderr)
                for test in ([RUN_DOS_TESTS, "--mivo", MIVO, self.dir],
                             [README_TEST, "--mivo", MIVO]):
                    for ci, status in (("true", 1), ("", 77)):
                        proc = subprocess.run([sys.executable] + test, env=dict(env, CI=ci),
                                              stdout=subprocess.PIPE, timeout=60)
                        self.assertEqual(proc.returncode, status, (test, ci, proc.stdout))
                        self.assertIn(missing.encode(), proc.stdout)


def main():
    global MIVO
    args = sys.argv[1:]
    if len(args) < 2 or args[0] != "--mivo":
        sys.stderr.write("usage: mivo_dos_test.py --mivo BUILD/mivo [unittest options]\n")
        return 2
    MIVO = os.path.abspath(args[1])
    missing = [t for t in NEEDED if shutil.which(t) is None]
    if missing:
        ci = os.environ.get("CI") == "true"
        print(f"{'FAIL' if ci else 'SKIP'}: mivo-dos's tests need {', '.join(missing)}")
        return 1 if ci else 77
    result = unittest.main(argv=[sys.argv[0]] + args[2:], exit=False).result
    return 0 if result.wasSuccessful() else 1


if __name__ == "__main__":
    sys.exit(main())

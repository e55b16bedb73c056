#!/usr/bin/env python3
"""Tests of mivo-dos itself with the real tools (mivo, nasm, ld, DOSBox): the command line,
build (.COM, .EXE past 64 KiB, the link map, -v, only the C library's modules that are
referenced), run (arguments, standard input and its bounds, the output as the program
writes it, standard error, exit status, the time limit, --window, closed or full standard
streams; what the program reaches of the host; folders, programs and arguments of any name,
and what DOS cannot take), its lifetime (a stop from outside at any moment, SIGKILL: no
DOSBox and no folder left behind) and the messages for missing tools.

    tests/toolchain/dosrun/mivo_dos_test.py --mivo BUILD/mivo

Status 77 (a skip) when dosbox, nasm or binutils are missing, except under CI=true, where
that is a failure."""

import os
import re
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
RUN_DOS_TESTS = os.path.join(ROOT, "tools", "run-dos-tests.py")
README_TEST = os.path.join(ROOT, "tests", "docs", "readme", "readme_test.py")
sys.path.insert(0, ROOT)
sys.path.insert(0, os.path.dirname(HERE))  # tests/toolchain
import with_mivo  # noqa: E402
from mivodos import VERSION  # noqa: E402
from mivodos import confine, dosbox  # noqa: E402
from mivodos.exe import read_header  # noqa: E402

MIVO = None  # set from --mivo
INPUT_LIMIT = 16 << 20  # the most standard input mivo-dos run takes, as its usage says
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


HELLO_C = 'main()\n{\n    puts("hi");\n}\n'

# Writes 5000 lines: 145000 bytes of output with the CR LF line ends.
MANY_C = r"""
main()
{
    int i;
    for (i = 0; i < 5000; ++i)
        puts("a line of text, long enough");
}
"""


# EXECs TARGET with the command tail TAIL, says whether DOS started it, then whether the
# file PROBE can be opened (nasm -DTARGET='...' -DTAIL='...' -DPROBE='...').
PROBE_NASM = r"""
        org 100h
        mov sp, stack_top
        mov bx, 1000h           ; 64 KiB kept, the rest given back
        mov ah, 4Ah
        int 21h
        mov [block + 4], cs
        mov [block + 8], cs
        mov [block + 12], cs
        mov dx, target
        mov bx, block
        mov ax, 4B00h
        int 21h
        mov bx, cs
        cli
        mov ss, bx
        mov sp, stack_top
        sti
        mov ds, bx
        mov es, bx
        mov dx, started
        call say
        mov dx, probe
        mov ax, 3D00h
        int 21h
        mov dx, opened
        call say
        mov ax, 4C00h
        int 21h
say:    ; the message at DX, then yes or no after CF
        pushf
        mov ah, 9
        int 21h
        popf
        mov dx, yes
        jnc .put
        mov dx, no
.put:   mov ah, 9
        int 21h
        ret
started: db 'started: $'
opened: db 'opened: $'
yes:    db 'yes', 13, 10, '$'
no:     db 'no', 13, 10, '$'
target: db TARGET, 0
probe:  db PROBE, 0
block:  dw 0, tail, 0, 5Ch, 0, 6Ch, 0
tail:   db tail_end - tail - 1, ' ', TAIL
tail_end: db 13
        times 512 db 0
stack_top:
"""

# What a program reaches: its drive D: (not writable), the starter's drive E: (gone), and
# C: with the symbolic links in it (LINK a folder outside); names in lower case.
REACH_C = r"""
main()
{
    int fp;
    fp = fopen("D:\\X.TXT", "w");
    printf("D: %s\n", fp ? "written" : "refused");
    fp = fopen("E:\\RC", "r");
    printf("E: %s\n", fp ? "there" : "none");
    fp = fopen("LINK\\OUT.TXT", "r");
    printf("read through LINK: %d\n", fgetc(fp));
    fp = fopen("link\\new.txt", "w");
    fputs("new\n", fp);
    fclose(fp);
    fp = fopen("SUB\\AWAY\\OUT.TXT", "r");
    printf("AWAY\\OUT.TXT: %s\n", fp ? "there" : "refused");
    fp = fopen("SUB\\AWAY\\NEW.TXT", "w");
    printf("AWAY\\NEW.TXT: %s\n", fp ? "written" : "refused");
    if (fp) fclose(fp);
    fp = fopen("TOP\\NEW.TXT", "w");
    printf("TOP\\NEW.TXT: %s\n", fp ? "written" : "refused");
    if (fp) fclose(fp);
}
"""

# Copies its C:\IN.TXT to its standard output and writes NEW.TXT.
COPY_C = r"""
main()
{
    int fp, c;
    fp = fopen("IN.TXT", "r");
    while ((c = fgetc(fp)) != -1)
        putchar(c);
    fclose(fp);
    fp = fopen("NEW.TXT", "w");
    fputs("new\n", fp);
    fclose(fp);
}
"""


def floppy_image(name, data):
    """A 1.44 MB FAT12 floppy image that holds one file (an 8.3 name, upper case)."""
    img = bytearray(2880 * 512)
    img[0:3] = b"\xeb\x3c\x90"
    img[3:11] = b"MIVOTEST"
    img[11:36] = struct.pack("<HBHBHHBHHHII", 512, 1, 1, 2, 224, 2880, 0xF0, 9, 18, 2, 0, 0)
    img[510:512] = b"\x55\xaa"
    for fat in (1, 10):  # cluster 2: the file's only one
        img[fat * 512:fat * 512 + 6] = b"\xf0\xff\xff\xff\x0f\x00"
    stem, ext = name.split(".")
    entry = f"{stem:8}{ext:3}".encode() + b"\x20" + bytes(14) + struct.pack("<HI", 2, len(data))
    img[19 * 512:19 * 512 + 32] = entry
    img[33 * 512:33 * 512 + len(data)] = data
    return bytes(img)


def copy_dosbox_programs(folder, copies):
    """Copies DOSBox's own programs from its drive Z: into folder: copies maps the name on
    Z: to the name in folder."""
    lines = [f'mount c "{folder}"'] + [f"copy z:\\{z} c:\\{c}" for z, c in copies.items()]
    conf = os.path.join(folder, "copy.conf")
    with open(conf, "w") as f:
        f.write("[autoexec]\n" + "\n".join(lines) + "\nexit\n")
    subprocess.run(["dosbox", "-conf", conf, "-noconsole"], cwd=folder, timeout=60,
                   env=dict(os.environ, HOME=folder, SDL_VIDEODRIVER="dummy",
                            SDL_AUDIODRIVER="dummy"),
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    os.remove(conf)
    for name in copies.values():
        if not os.path.isfile(os.path.join(folder, name)):
            raise AssertionError(f"DOSBox did not copy {name} out of its drive Z:")


def read_cmdline(pid):
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return f.read()
    except OSError:
        return b""


def processes_naming(text):
    """The processes whose command line holds text (a folder: DOSBox's settings lie in it)."""
    return [int(pid) for pid in os.listdir("/proc") if pid.isdigit()
            and int(pid) != os.getpid() and text.encode() in read_cmdline(pid)]


def kill_processes_naming(text):
    for pid in processes_naming(text):
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass


def wrap(x):
    return x & 0xFFFF


def big_program():
    """A program whose code (eight long functions) and data (a 30000-byte array with an
    initializer, so in the file) together pass 64 KiB, and the number it prints."""
    lines = ["char big[30000] = { 1 };"]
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

    def test_a_name_without_c_and_a_mistyped_command(self):
        # A word without a '.' names the C file with .c, as mivo reads it.
        self.write("hello.c", 'main()\n{\n    puts("hi");\n}\n')
        proc = self.mivo_dos("hello", "--mivo", MIVO)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertTrue(os.path.isfile(os.path.join(self.dir, "HELLO.COM")))
        proc = self.mivo_dos("build", "--mivo", MIVO, "hello", "-o", "H2.COM")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        # A word that is no file and names none is a command mistyped: a usage error.
        proc = self.mivo_dos("bulid", "hello.c")
        self.assertEqual((proc.returncode, proc.stderr),
                         (2, b"mivo-dos: unknown command bulid (the commands are build, run, "
                             b"library, serve; did you mean build?), and there is no file bulid.c\n"))
        proc = self.mivo_dos("nothing")
        self.assertEqual(proc.returncode, 2)
        self.assertIn(b"unknown command nothing", proc.stderr)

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
            # What a batch file would read as its own is handed over as it stands.
            (["%PATH%", "%1", "%%", "/?", "a=b,c;d", "@x", "^&", "[x]", "#"], b"",
             b"[%PATH%]\r\n[%1]\r\n[%%]\r\n[/?]\r\n[a=b,c;d]\r\n[@x]\r\n[^&]\r\n[[x]]\r\n[#]\r\n",
             9),
            # The bytes of the host's arguments, UTF-8 or not.
            (["caf\u00e9", "\u65e5\u672c", os.fsdecode(b"\xe9t\xe9")], b"",
             b"[caf\xc3\xa9]\r\n[\xe6\x97\xa5\xe6\x9c\xac]\r\n[\xe9t\xe9]\r\n", 3),
            (["x" * 125], b"", b"[" + b"x" * 125 + b"]\r\n", 1),  # as long as DOS takes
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
        # An argument a batch line cannot hold as it stands is refused, never interpreted:
        # a newline would start a line of its own (MOUNT, or REM that hid the output).
        for args, message in ((["a>b"], b"cannot hold < > or |"),
                              (["x" * 126], b"the arguments take 126 bytes; DOS takes at most "
                                            b"125"),
                              (["\u00e9" * 63], b"the arguments take 126 bytes"),
                              (["a\nREM"], b"cannot hold control characters (here 0x0a)"),
                              (["x", "a\nMOUNT"], b"control characters (here 0x0a)"),
                              (["a\rb"], b"control characters (here 0x0d)"),
                              (["a\x1ab"], b"control characters (here 0x1a)"),
                              (["a\tb"], b"cannot be empty or hold blanks or quotes"),
                              (["a\x7f"], b"control characters (here 0x7f)")):
            with self.subTest(args=args):
                proc = self.mivo_dos("run", "--mivo", MIVO, "echo.c", "--", *args)
                self.assertEqual((proc.returncode, proc.stdout), (2, b""))
                self.assertTrue(proc.stderr.startswith(b"mivo-dos: a DOS program's argument ")
                                or proc.stderr.startswith(b"mivo-dos: the arguments "),
                                proc.stderr)
                self.assertEqual(proc.stderr.count(b"\n"), 1, proc.stderr)
                self.assertIn(message, proc.stderr)

    def test_run_shuts_the_program_in(self):
        # A program cannot mount a host folder: not by starting MOUNT, IMGMOUNT, CONFIG or
        # the shell on drive Z: (refused), nor by copies of them on C: (DOSBox's secure
        # mode), nor write a file with CONFIG, nor unmount C:.
        outside = os.path.join(self.dir, "outside")
        os.mkdir(outside)
        with open(os.path.join(outside, "SECRET.TXT"), "wb") as f:
            f.write(b"secret\r\n")
        with open(os.path.join(outside, "FLOPPY.IMG"), "wb") as f:
            f.write(floppy_image("SECRET.TXT", b"secret\r\n"))
        copy_dosbox_programs(self.dir, {"mount.com": "M.COM", "imgmount.com": "IM.COM",
                                        "config.com": "CF.COM", "command.com": "SH.COM"})
        self.write("HERE.TXT", "here\n")
        self.write("probe.nasm", PROBE_NASM)
        secret = "E:\\SECRET.TXT"
        cases = [  # (program, its command tail, the file then opened, started)
            ("Z:\\MOUNT.COM", f"E {outside}", secret, False),
            ("Z:\\IMGMOUNT.COM", f"E {outside}/FLOPPY.IMG -t floppy", secret, False),
            ("Z:\\COMMAND.COM", f"/C MOUNT E {outside}", secret, False),
            ("Z:\\CONFIG.COM", "-set midi mididevice=oss", "Z:\\CONFIG.COM", False),
            ("C:\\M.COM", f"E {outside}", secret, True),
            ("C:\\IM.COM", f"E {outside}/FLOPPY.IMG -t floppy", secret, True),
            ("C:\\SH.COM", f"/C MOUNT E {outside}", secret, True),
            ("C:\\CF.COM", f"-writeconf {outside}/W.CON", "C:\\HERE.TXT", True),
            ("C:\\M.COM", "-u C", "C:\\HERE.TXT", True),
        ]
        for target, tail, probe, started in cases:
            with self.subTest(target=target, tail=tail):
                subprocess.run(["nasm", "-f", "bin", f"-DTARGET='{target}'",
                                f"-DTAIL='{tail}'", f"-DPROBE='{probe}'", "-o", "PROBE.COM",
                                "probe.nasm"], cwd=self.dir, check=True)
                proc = self.mivo_dos("run", "PROBE.COM")
                said = proc.stdout.split(b"\r\n")[-3:]
                self.assertEqual((proc.returncode, said),
                                 (0, [b"started: " + (b"yes" if started else b"no"),
                                      b"opened: " + (b"yes" if probe == "C:\\HERE.TXT"
                                                     else b"no"), b""]), proc.stdout)
        self.assertEqual(sorted(os.listdir(outside)), ["FLOPPY.IMG", "SECRET.TXT"])

    def test_run_reaches_only_its_drive_c(self):
        # D:, which holds the program, cannot be written, the starter's drive is gone; C:
        # follows the symbolic links at its top, wherever they lead, and links deeper in
        # only inside the current directory (DOSBox is confined to it and to what the
        # links at its top name); the names written are upper-case 8.3.
        inside = os.path.join(self.dir, "inside")
        outside = tempfile.mkdtemp(prefix="mivo-dos-outside-")
        self.addCleanup(shutil.rmtree, outside, True)
        for folder in (inside, outside):
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "OUT.TXT"), "w") as f:
                f.write("A")
        os.symlink(inside, os.path.join(self.dir, "LINK"))
        os.mkdir(os.path.join(self.dir, "SUB"))
        os.symlink(outside, os.path.join(self.dir, "SUB", "AWAY"))
        top = tempfile.mkdtemp(prefix="mivo-dos-top-")
        self.addCleanup(shutil.rmtree, top, True)
        os.symlink(top, os.path.join(self.dir, "TOP"))
        self.write("reach.c", REACH_C)
        proc = self.mivo_dos("run", "--mivo", MIVO, "reach.c")
        expected = (b"D: refused\r\nE: none\r\nread through LINK: 65\r\n"
                    + (b"AWAY\\OUT.TXT: refused\r\nAWAY\\NEW.TXT: refused\r\n"
                       if confine.available() else
                       b"AWAY\\OUT.TXT: there\r\nAWAY\\NEW.TXT: written\r\n")
                    + b"TOP\\NEW.TXT: written\r\n")
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, expected, b""))
        self.assertEqual(sorted(os.listdir(inside)), ["NEW.TXT", "OUT.TXT"])
        if confine.available():
            self.assertEqual(sorted(os.listdir(outside)), ["OUT.TXT"])
        self.assertEqual(os.listdir(top), ["NEW.TXT"])

    def test_dosbox_is_confined(self):
        # What a DOSBox run may reach, tried by a shell under the same confinement: beneath
        # the folders it is given, the system's files to read, nothing else, and no TCP.
        if not confine.available():
            if os.environ.get("CI") == "true":
                self.fail("the kernel has no Landlock: DOSBox would run unconfined")
            self.skipTest("the kernel has no Landlock")
        given = os.path.join(self.dir, "given")
        other = tempfile.mkdtemp(prefix="mivo-dos-other-")
        self.addCleanup(shutil.rmtree, other, True)
        os.mkdir(given)
        for folder in (given, other):
            with open(os.path.join(folder, "f"), "w") as f:
                f.write("x")
        listener = socket.socket()
        listener.bind(("127.0.0.1", 0))
        listener.listen(1)
        self.addCleanup(listener.close)
        port = listener.getsockname()[1]
        tries = [  # (shell command, whether it may succeed)
            (f"cat {given}/f", True), (f"echo y > {given}/g", True), ("cat /etc/hostname", True),
            (f"cat {other}/f", False), (f"echo y > {other}/g", False), (f"rm {other}/f", False),
            (f"echo y > {self.dir}/h", False),
            (f"python3 -c 'import socket; socket.create_connection((\"127.0.0.1\", {port}))'",
             False),
        ]
        for command, allowed in tries:
            with self.subTest(command=command):
                proc = subprocess.run(["sh", "-c", command], stdin=subprocess.DEVNULL,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      preexec_fn=confine.confiner([given]), timeout=30)
                self.assertEqual(proc.returncode == 0, allowed, command)
        self.assertEqual(sorted(os.listdir(other)), ["f"])

    def test_run_in_folders_of_any_name(self):
        # C: is mounted whatever the current directory's name: Latin-1 and others not
        # handed to DOSBox in its settings, a newline not read as a line of them.
        self.write("copy.c", COPY_C)
        self.assertEqual(self.mivo_dos("--mivo", MIVO, "copy.c").returncode, 0)
        program = os.path.join(self.dir, "COPY.COM")
        for name in ("caf\u00e9", os.fsdecode(b"\xe9t\xe9"), "new\nline", 'q"uote', "50%x%",
                     "a b", "[x]"):
            with self.subTest(name=name):
                folder = os.path.join(self.dir, name)
                os.mkdir(folder)
                with open(os.path.join(folder, "IN.TXT"), "wb") as f:
                    f.write(b"in\r\n")
                proc = subprocess.run([sys.executable, MIVO_DOS, "run", program], cwd=folder,
                                      stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=120)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                                 (0, b"in\r\n", b""))
                self.assertEqual(sorted(os.listdir(folder)), ["IN.TXT", "NEW.TXT"])
        # The private folder's name goes into the settings: one they cannot hold is refused.
        for tmp, refused in (("caf\u00e9", False), (os.fsdecode(b"\xe9"), False),
                             ("50%", False), ("nl\nnl", True), ('q"q', True)):
            with self.subTest(tmpdir=tmp):
                os.mkdir(os.path.join(self.dir, "tmp-" + tmp))
                env = dict(os.environ, TMPDIR=os.path.join(self.dir, "tmp-" + tmp))
                proc = self.mivo_dos("run", "COPY.COM", env=env)
                if refused:
                    self.assertEqual(proc.returncode, 1)
                    self.assertRegex(proc.stderr, rb"^mivo-dos: DOSBox cannot be handed the "
                                                  rb"temporary folder [^\n]*TMPDIR[^\n]*\n\Z")
                else:
                    self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                    self.assertEqual(proc.stdout, b"")  # COPY.COM finds no IN.TXT here

    def test_run_programs_of_any_name(self):
        # Named after a DOS device or the starter, in no 8.3 form or no UTF-8: they run;
        # a program's own exit(255) is its status.
        self.write("hi.c", 'main()\n{\n    puts("hi");\n    exit(255);\n}\n')
        self.assertEqual(self.mivo_dos("--mivo", MIVO, "hi.c", "-o", "HI.COM").returncode, 0)
        self.assertEqual(self.mivo_dos("--mivo", MIVO, "hi.c", "-o", "HI.EXE").returncode, 0)
        names = ["con.com", "NUL.COM", "prn.com", "aux.exe", "lpt1.com", "lpt9.com",
                 "com1.com", "COM9.EXE", "clock$.com", "errto.com", "ERRTO.EXE", "prog.com",
                 "my prog.com", os.fsdecode(b"\xe9.com")]
        for name in names:
            with self.subTest(name=name):
                shutil.copy(os.path.join(self.dir, "HI" + name[-4:].upper()),
                            os.path.join(self.dir, name))
                proc = self.mivo_dos("run", "--timeout", "20", name)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                                 (255, b"hi\r\n", b""))
        for source in ("\u65e5\u672c.c", os.fsdecode(b"\xe9.c"), "con.c"):
            with self.subTest(source=source):
                shutil.copy(os.path.join(self.dir, "hi.c"), os.path.join(self.dir, source))
                proc = self.mivo_dos("run", "--timeout", "20", "--mivo", MIVO, source)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                                 (255, b"hi\r\n", b""))

    def test_run_says_when_dos_refuses_the_program(self):
        with open(os.path.join(self.dir, "EMPTY.COM"), "wb"):
            pass
        with open(os.path.join(self.dir, "HUGE.EXE"), "wb") as f:  # 32 MB of pages
            f.write(b"MZ\x10\x00\xff\xff" + bytes(58))
        for name, message in (("EMPTY.COM", b"access denied (the file is empty)"),
                              ("HUGE.EXE", b"not enough memory (is its header damaged?)")):
            with self.subTest(name=name):
                proc = self.mivo_dos("run", name)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                                 (1, b"", b"mivo-dos: DOS refused to start " +
                                  name.encode() + b": " + message + b"\n"))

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
            # DOSBox runs confined to the system's files and the run's folders: the fake
            # one needs the system's Python (this one may live in a home folder).
            python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
            f.write(FAKE_DOSBOX.format(python=python, dosbox=shutil.which("dosbox")))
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
            handed = dosbox.hand_over_settings(reader, fifo, b"[sdl]\n", time.monotonic() + 20,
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
        # The checks of the linker scripts, without the addresses that then do not fit. Data
        # that starts as zeros is not in the file but needs its room in the data segment.
        self.write("data.c", "char a[30000], b[30000], c[6000];\nmain()\n{\n}\n")
        self.write("init.c", "char a[32000] = { 1 }, b[32000] = { 2 }, c[500] = { 3 };\n"
                             "main()\n{\n}\n")
        too_large = b"the program is too large for a .COM file: build a .EXE " \
                    b"(-o NAME.EXE), whose code and data may take 64 KiB each"
        no_room = b"the data of the program is larger than 64 KiB less 512 bytes for the stack"
        for source, output, message in (("init.c", "INIT.COM", too_large),
                                        ("data.c", "DATA.COM", no_room),
                                        ("data.c", "DATA.EXE", no_room)):
            with self.subTest(output=output):
                proc = self.mivo_dos("build", "--mivo", MIVO, source, "-o", output)
                self.assertEqual((proc.returncode, proc.stderr),
                                 (1, b"mivo-dos: " + message + b"\n"))

    def snapshot(self):
        """Every file under the test's folder and its bytes (a link as its target)."""
        files = {}
        for top, dirs, names in os.walk(self.dir):
            for name in dirs + names:
                path = os.path.join(top, name)
                rel = os.path.relpath(path, self.dir)
                if os.path.islink(path):
                    files[rel] = "-> " + os.readlink(path)
                elif os.path.isfile(path):
                    with open(path, "rb") as f:
                        files[rel] = f.read()
                else:
                    files[rel] = "folder"
        return files

    def test_the_program_s_own_files_are_never_written_over(self):
        # -o (by any name of the file), the link map and --keep refused before anything is
        # written: every file as it was, nothing new.
        self.write("prog.c", '#include "inc/defs.h"\nmain()\n{\n    puts(MSG);\n}\n')
        os.mkdir(os.path.join(self.dir, "inc"))
        self.write("inc/defs.h", '#define MSG "hi"\n')
        self.write("m.asm", "CODE SEGMENT PUBLIC\nCODE ENDS\nEND\n")
        self.write("PROG.ASM", "; written by hand\n")
        os.symlink("prog.c", os.path.join(self.dir, "link.c"))
        for args, message in (
                (["prog.c", "-o", "prog.c"],
                 "-o prog.c would overwrite prog.c, one of the program's sources"),
                (["prog.c", "-o", "link.c"],
                 "-o link.c would overwrite prog.c, one of the program's sources"),
                (["prog.c", "-o", "inc/../prog.c"],
                 "-o inc/../prog.c would overwrite prog.c, one of the program's sources"),
                (["link.c", "-o", os.path.join(self.dir, "prog.c")],
                 f"-o {self.dir}/prog.c would overwrite link.c, one of the program's sources"),
                (["prog.c", "m.asm", "-o", "m.asm"],
                 "-o m.asm would overwrite m.asm, one of the program's sources"),
                (["prog.c", "-o", "inc/defs.h"],
                 "-o inc/defs.h would overwrite inc/defs.h, a header the program includes"),
                (["prog.c", "--map", "-o", "PROG.MAP"],
                 "-o PROG.MAP is where --map writes the link map: name the program otherwise"),
                (["prog.c", "--keep", "."],
                 "--keep .: the folder holds files that mivo-dos did not write (PROG.ASM, "
                 "inc, link.c, ...); name a new folder, an empty one or one that --keep wrote"),
                (["prog.c", "--keep", "inc"],
                 "--keep inc: the folder holds files that mivo-dos did not write (defs.h); "
                 "name a new folder, an empty one or one that --keep wrote")):
            with self.subTest(args=args):
                before = self.snapshot()
                proc = self.mivo_dos("build", "--mivo", MIVO, *args)
                self.assertEqual((proc.returncode, proc.stderr.decode()),
                                 (1, f"mivo-dos: {message}\n"))
                self.assertEqual(self.snapshot(), before)

    def test_keep_writes_a_folder_of_its_own(self):
        # A new folder; used again, the earlier build's files give way to this one's (the
        # program in it too); a file that mivo-dos did not write there makes it refused.
        self.write("prog.c", 'main()\n{\n    puts("hi");\n}\n')
        self.write("m.asm", "CODE SEGMENT PUBLIC\nCODE ENDS\nEND\n")
        keep = os.path.join(self.dir, "k")
        proc = self.mivo_dos("build", "--mivo", MIVO, "--keep", "k", "prog.c", "m.asm",
                             "-o", "k/P.COM")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue({"PROG.ASM", "00_PROG.nasm", "01_m.o", "P.COM"} <= set(os.listdir(keep)))
        self.assertEqual(sorted(os.listdir(self.dir)), ["k", "m.asm", "prog.c"])
        proc = self.mivo_dos("build", "--mivo", MIVO, "--keep", "k", "prog.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        self.assertTrue(os.path.isfile(os.path.join(keep, "00_PROG.o")))
        self.assertFalse(set(os.listdir(keep)) & {"01_m.o", "P.COM"})
        self.write("k/notes.txt", "mine\n")
        proc = self.mivo_dos("build", "--mivo", MIVO, "--keep", "k", "prog.c")
        self.assertEqual((proc.returncode, proc.stderr),
                         (1, b"mivo-dos: --keep k: the folder holds files that mivo-dos did not "
                             b"write (notes.txt); name a new folder, an empty one or one that "
                             b"--keep wrote\n"))
        with open(os.path.join(keep, "notes.txt")) as f:
            self.assertEqual(f.read(), "mine\n")

    def test_a_full_disk_leaves_the_old_program(self):
        # The files mivo-dos writes meet a file-size limit (a full disk, as far as a write
        # can tell) that the build's tools do not: their files are written, the program or
        # the link map is not. The old ones stay as they were: a cut-off program, newer than
        # its source, would pass for built.
        tools = os.path.join(self.dir, "tools")
        os.mkdir(tools)
        for tool in ("nasm", "ld", "objcopy", "nm", "ar"):
            with open(os.path.join(tools, tool), "w") as f:
                f.write(f'#!/bin/sh\nulimit -f unlimited\nexec {shutil.which(tool)} "$@"\n')
            os.chmod(os.path.join(tools, tool), 0o755)
        env = dict(os.environ, PATH=tools + os.pathsep + os.environ["PATH"])
        # sscanf as well as printf: a program well above the size of the assembly text
        # that mivo-dos writes (with the paths of its %line directives), which must fit.
        self.write("p.c", 'main()\n{\n    int n;\n    sscanf("42", "%d", &n);\n'
                   '    printf("%d\\n", n);\n}\n')
        sizes = {}
        for name in ("NEW.COM", "NEW.EXE"):
            proc = self.mivo_dos("build", "--mivo", MIVO, "p.c", "--map", "-o", name)
            self.assertEqual(proc.returncode, 0, proc.stderr)
            sizes[name[-3:]] = os.path.getsize(os.path.join(self.dir, name))
            sizes[name[-3:] + " map"] = os.path.getsize(os.path.join(self.dir, "NEW.MAP"))
        for args, limit, failed in (
                (["-o", "P.COM"], sizes["COM"] - 1, "P.COM"),
                (["-o", "P.EXE"], sizes["EXE"] - 1, "P.EXE"),
                (["--map", "-o", "P.COM"], sizes["COM map"] - 1, "P.MAP")):
            with self.subTest(args=args):
                self.assertGreater(limit, 5000)  # the assembly text mivo-dos writes is less
                self.write("P.COM", "the old program\n")
                self.write("P.EXE", "the old program\n")
                self.write("P.MAP", "the old map\n")
                before = self.snapshot()

                def limited(limit=limit):
                    resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.RLIM_INFINITY))
                    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
                proc = subprocess.run([sys.executable, MIVO_DOS, "build", "--mivo", MIVO, "p.c"]
                                      + args, cwd=self.dir, env=env, preexec_fn=limited,
                                      stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
                self.assertEqual((proc.returncode, proc.stderr.decode()),
                                 (1, f"mivo-dos: cannot write {failed}: File too large\n"))
                self.assertEqual(self.snapshot(), before)  # no temporary file left either

    def test_any_file_name_the_system_takes(self):
        # Names that nasm, a path inside the build or the command line could take otherwise.
        module = "CODE SEGMENT PUBLIC\nPUBLIC _f\n_f: RET\nCODE ENDS\nDATA SEGMENT PUBLIC\n" \
                 "DB 'from the module',0\nDATA ENDS\nEND\n"
        main = 'main()\n{\n    puts("from the program");\n    f();\n}\n'
        long_name = "x" * 250
        for files, args, program in (
                (["pct%20.c"], ["pct%20.c"], "PCT%20.COM"),
                (["pct%20.c", "m%d`\\.asm"], ["pct%20.c", "m%d`\\.asm"], "PCT%20.COM"),
                ([long_name + ".c", long_name + ".asm"], [long_name + ".c", long_name + ".asm"],
                 long_name.upper() + ".COM"),
                (["\u0444\u0430\u0439\u043b.c", "\u043c.asm"],
                 ["\u0444\u0430\u0439\u043b.c", "\u043c.asm"], "\u0424\u0410\u0419\u041b.COM"),
                (["-dash.c"], ["--", "-dash.c"], "-DASH.COM"),
                (["-dash.c", "-m.asm"], ["-o", "D.EXE", "--", "-dash.c", "-m.asm"], "D.EXE")):
            with self.subTest(files=files, args=args):
                work = tempfile.mkdtemp(dir=self.dir)
                for name in files:
                    with open(os.path.join(work, name), "w") as f:
                        f.write(module if name.endswith(".asm") else main)
                if len(files) == 1:  # f() in a module of its own
                    with open(os.path.join(work, "f.asm"), "w") as f:
                        f.write(module)
                    args = args + ["f.asm"]
                proc = subprocess.run([sys.executable, MIVO_DOS, "build", "--mivo", MIVO]
                                      + args, cwd=work, capture_output=True, timeout=120)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                with open(os.path.join(work, program), "rb") as f:
                    data = f.read()
                self.assertIn(b"from the program", data)
                self.assertIn(b"from the module", data)

    def test_sixty_c_files(self):
        # 60 C files, each compiled on its own, are one program.
        names = []
        for i in range(1, 61):
            names.append(self.write(f"f{i}.c", f"f{i}()\n{{\n    return {i};\n}}\n"))
        calls = "".join(f"    s = s + f{i}();\n" for i in range(1, 61))
        self.write("main.c", f'main()\n{{\n    int s;\n    s = 0;\n{calls}    printf("%d\\n", s);\n}}\n')
        proc = self.mivo_dos("run", "--mivo", MIVO, "main.c", *names)
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, b"1830\r\n", b""))

    def test_as_many_c_files_as_a_command_line_holds(self):
        # Each C file is compiled by a mivo run of its own, and ld reads the names of the
        # objects from a file: the only limit is the system's on the command line of
        # mivo-dos itself. With a stack of 128 pages that limit is 32 pages (it is a quarter
        # of the stack's, and at least 32 pages): C files with long names fill nine tenths
        # of it. File i calls the one before it: f0() is main's.
        page = os.sysconf("SC_PAGE_SIZE")
        limit = 32 * page
        stem = "c" * 200
        names = []
        while sum(len(n) + 1 + 8 for n in names) < limit * 0.9:  # the text and its pointer
            i = len(names) + 1
            names.append(self.write(f"{stem}{i}.c",
                                    f"f{i}()\n{{\n    return f{i - 1}() + {i};\n}}\n"))
        count = len(names)
        self.write("main.c", f'main()\n{{\n    printf("%u\\n", f{count}());\n}}\n'
                             "f0()\n{\n    return 0;\n}\n")

        def small_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (4 * limit, resource.RLIM_INFINITY))
        proc = subprocess.run([sys.executable, MIVO_DOS, "build", "--mivo", MIVO, "main.c"]
                              + names, cwd=self.dir, env={"PATH": os.environ["PATH"]},
                              preexec_fn=small_stack, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        proc = self.mivo_dos("run", "MAIN.COM")
        self.assertEqual((proc.returncode, proc.stdout),
                         (0, f"{count * (count + 1) // 2 % 65536}\r\n".encode()))

    def test_include_by_absolute_name(self):
        # As with a C compiler of the system: an absolute name is the file it names (within
        # mivo's 29 characters of an include name, so in a folder with a short name).
        folder = tempfile.mkdtemp(prefix="mi", dir="/tmp")
        self.addCleanup(shutil.rmtree, folder, True)
        header = os.path.join(folder, "abs.h")
        self.assertLessEqual(len(header), 29)
        with open(header, "w") as f:
            f.write('#define WHERE "by its absolute name"\n')
        os.mkdir(os.path.join(self.dir, "src"))
        self.write("src/main.c", f'#include "{header}"\nmain()\n{{\n    puts(WHERE);\n}}\n')
        proc = self.mivo_dos("run", "--mivo", MIVO, "src/main.c")
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                         (0, b"by its absolute name\r\n", b""))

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
        # The reader of the output goes away, or a stop signal comes: mivo-dos ends
        # quietly and DOSBox, in a session of its own, ends with it.
        self.write("loop.c", LOOP_C)
        self.write("many.c", 'main()\n{\n    for (;;)\n        puts("a line");\n}\n')
        for prog, signum, status in (("many.c", None, 141), ("loop.c", signal.SIGTERM, 143),
                                     ("loop.c", signal.SIGHUP, 129),
                                     ("loop.c", signal.SIGQUIT, 131),
                                     ("loop.c", signal.SIGINT, 130)):
            with self.subTest(prog=prog, signum=signum):
                tmp = os.path.join(self.dir, f"tmp-{status}")
                os.mkdir(tmp)
                self.addCleanup(kill_processes_naming, tmp)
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
                self.assertEqual(processes_naming(tmp), [], "DOSBox still runs")

    def test_signal_in_the_first_moments(self):
        # A stop signal while mivo-dos starts (its modules loading), builds or starts
        # DOSBox: no traceback, the status of the signal (128 + N), no DOSBox and no folder
        # left. Python's own start-up comes before the first line of mivo-dos and is not
        # its own (a signal there can stop Python anywhere, even be lost): the signals are
        # blocked until mivo-dos takes them, so that one sent early waits for it. Python
        # runs with -S to keep that start-up short.
        self.write("loop.c", LOOP_C)
        tmp = os.path.join(self.dir, "tmp")
        os.mkdir(tmp)
        self.addCleanup(kill_processes_naming, tmp)
        for signum in (signal.SIGINT, signal.SIGTERM):
            for delay in range(0, 120, 10):  # milliseconds
                with self.subTest(signum=signum, delay=delay):
                    proc = subprocess.Popen([sys.executable, "-S", MIVO_DOS, "run", "--mivo",
                                             MIVO, "loop.c"], cwd=self.dir,
                                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                            stderr=subprocess.PIPE,
                                            env=dict(os.environ, TMPDIR=tmp),
                                            preexec_fn=lambda: signal.pthread_sigmask(
                                                signal.SIG_BLOCK, (signal.SIGINT, signal.SIGTERM)))
                    time.sleep(delay / 1000)
                    proc.send_signal(signum)
                    try:
                        out, err = proc.communicate(timeout=30)
                    finally:
                        proc.kill()
                    self.assertIn(proc.returncode, (128 + signum, -signum), err)
                    self.assertEqual(err, b"")
                    self.assertIn(out, (b"", b"looping\r\n"))
                    self.assertEqual(os.listdir(tmp), [])
                    self.assertEqual(processes_naming(tmp), [], "DOSBox still runs")

    def test_a_stop_waits_for_mivo_dos_own_code(self):
        # A stop signal that comes while the standard library runs (here: this script's
        # code, which lies outside mivodos) waits, and is taken in mivo-dos's own code; past
        # the patience it is taken in the library too, but never inside a __del__, which
        # would swallow it. One that waits when mivo-dos ends is its status. patience: the
        # seconds it waits in the library (set high, nothing but mivo-dos's code takes it).
        script = """
import os, signal, sys, time
sys.path.insert(0, %r)
from mivodos import lifetime

def say(what):
    sys.stdout.write(what + "\\n")
    sys.stdout.flush()

def busy(seconds):
    start = time.monotonic()
    while time.monotonic() - start < seconds:
        pass

class Collected:
    def __del__(self):
        os.kill(os.getpid(), signal.SIGINT)
        busy(0.3)
        say("its __del__ ended")

case, lifetime.PATIENCE_SECONDS = sys.argv[1], float(sys.argv[2])
lifetime.install_signal_handlers()
try:
    if case == "del":
        Collected()
    else:
        os.kill(os.getpid(), signal.SIGINT)
    busy(1)
    say("the library went on")
    if case == "finish":
        say(f"finish: {lifetime.finish()}")
        busy(0.1)
    else:
        while True:
            lifetime.stops_held()
except lifetime.Stopped as stopped:
    say(f"stopped by {stopped.signum}")
""" % ROOT
        cases = (("library", 1000, "the library went on\nstopped by 2\n"),
                 ("library", 0.05, "stopped by 2\n"),
                 ("del", 0.05, "its __del__ ended\nstopped by 2\n"),
                 ("finish", 1000, "the library went on\nfinish: 2\n"))
        for case, patience, expected in cases:
            with self.subTest(case=case, patience=patience):
                proc = subprocess.run([sys.executable, "-c", script, case, str(patience)],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                      timeout=30)
                self.assertEqual((proc.stdout.decode(), proc.stderr, proc.returncode),
                                 (expected, b"", 0))

    def test_killed_run_leaves_nothing_that_lives(self):
        # mivo-dos killed (SIGKILL, no clean-up of its own): DOSBox ends with it, and its
        # folder is removed by a later run, which leaves alone the folder of a run that
        # still goes on in the same temporary folder.
        self.write("loop.c", LOOP_C)
        self.write("wait.c", WAIT_C)
        self.write("hello.c", HELLO_C)
        tmp = os.path.join(self.dir, "tmp")
        os.mkdir(tmp)
        self.addCleanup(kill_processes_naming, tmp)
        env = dict(os.environ, TMPDIR=tmp)

        def start(source):
            proc = subprocess.Popen([sys.executable, MIVO_DOS, "run", "--mivo", MIVO, source],
                                    cwd=self.dir, stdin=subprocess.DEVNULL,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
            self.addCleanup(proc.stderr.close)
            self.addCleanup(proc.stdout.close)
            self.addCleanup(proc.kill)
            return proc

        killed = start("loop.c")
        self.assertEqual(killed.stdout.readline(), b"looping\r\n")
        killed.kill()
        killed.wait()
        give_up = time.monotonic() + 5
        while processes_naming(tmp) and time.monotonic() < give_up:
            time.sleep(0.05)
        self.assertEqual(processes_naming(tmp), [], "DOSBox outlives mivo-dos")
        left = os.listdir(tmp)
        self.assertEqual([n.startswith(f"mivo-dos-{killed.pid}-") for n in left], [True])
        waiting = start("wait.c")
        self.assertEqual(waiting.stdout.readline(), b"waiting\r\n")
        proc = self.mivo_dos("run", "--mivo", MIVO, "hello.c", env=env)
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, b"hi\r\n", b""))
        self.assertEqual([n.startswith(f"mivo-dos-{waiting.pid}-") for n in os.listdir(tmp)],
                         [True])  # the killed run's folder gone, the live one's kept
        self.write("GO.TXT", "")
        out, err = waiting.communicate(timeout=60)
        self.assertEqual((out, err, waiting.returncode), (b"going\r\n", b"", 0))
        self.assertEqual(os.listdir(tmp), [])

    def test_ignored_hangup_stays_ignored(self):
        # Under nohup (SIGHUP ignored) a hangup does not stop the run.
        self.write("wait.c", WAIT_C)
        proc = subprocess.Popen([sys.executable, MIVO_DOS, "run", "--timeout", "30",
                                 "--mivo", MIVO, "wait.c"], cwd=self.dir,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE,
                                preexec_fn=lambda: signal.signal(signal.SIGHUP, signal.SIG_IGN))
        try:
            first = proc.stdout.readline()
            proc.send_signal(signal.SIGHUP)
            time.sleep(0.3)
            self.write("GO.TXT", "")
            rest, err = proc.communicate(timeout=60)
        finally:
            proc.kill()
        self.assertEqual((first, rest, err, proc.returncode),
                         (b"waiting\r\n", b"going\r\n", b"", 0))

    def test_standard_input_bounded_in_size_and_time(self):
        # The input is read into a file before the program starts: at most INPUT_LIMIT
        # bytes (an endless input such as yes's is refused when it passes them), and
        # within the time limit (an input that does not end is stopped there).
        self.write("echo.c", ECHO_C)
        self.assertEqual(self.mivo_dos("--mivo", MIVO, "echo.c").returncode, 0)
        too_long = (b"mivo-dos: the standard input is longer than 16 MiB, the most that "
                    b"mivo-dos run takes for the program's input file\n")
        big = os.path.join(self.dir, "big.txt")
        with open(big, "wb") as f:
            f.truncate(INPUT_LIMIT + 1)
        cases = [  # (input, pipe contents, then held open, status, standard error)
            ("a file past the limit", None, 1, too_long),
            ("a pipe past the limit, held open", b"y\n" * (INPUT_LIMIT // 2 + 1), 1, too_long),
            ("a pipe that does not end", b"", 124,
             b"mivo-dos: the standard input did not end within 2 seconds; ECHO.COM was not "
             b"started\n"),
        ]
        for what, data, status, message in cases:
            with self.subTest(what):
                if data is None:
                    stdin = open(big, "rb")
                    writer = None
                else:
                    r, w = os.pipe()
                    stdin = os.fdopen(r, "rb")

                    def write(w=w, data=data):
                        try:
                            os.write(w, data)
                        except BrokenPipeError:
                            pass
                    writer = threading.Thread(target=write)
                    writer.start()
                start = time.monotonic()
                with stdin:
                    proc = subprocess.Popen([sys.executable, MIVO_DOS, "run", "--timeout", "2",
                                             "ECHO.COM"], cwd=self.dir, stdin=stdin,
                                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                try:
                    out, err = proc.communicate(timeout=20)
                finally:
                    proc.kill()
                    if writer is not None:
                        os.close(w)  # (ends the writer's write too)
                        writer.join()
                self.assertEqual((proc.returncode, out, err), (status, b"", message))
                self.assertLess(time.monotonic() - start, 10)
        # A stop signal while it waits for its input is taken at once.
        r, w = os.pipe()
        proc = subprocess.Popen([sys.executable, MIVO_DOS, "run", "ECHO.COM"], cwd=self.dir,
                                stdin=r, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(r)
        try:
            time.sleep(1)
            proc.send_signal(signal.SIGTERM)
            out, err = proc.communicate(timeout=20)
        finally:
            proc.kill()
            os.close(w)
        self.assertEqual((proc.returncode, out, err), (143, b"", b""))

    def test_standard_streams_closed_or_full(self):
        # Closed standard descriptors, a full disk, a file size limit: one line each.
        self.write("hello.c", HELLO_C)
        self.write("many.c", MANY_C)
        self.assertEqual(self.mivo_dos("--mivo", MIVO, "many.c").returncode, 0)
        limit = 65536
        out_file = os.path.join(self.dir, "out.txt")

        def cannot_write(why):
            return b"mivo-dos: cannot write the program's output: " + why + b"\n"
        cases = [  # (what, output to, preexec_fn, arguments, status, output, standard error)
            ("standard output closed", None, lambda: os.close(1), ["hello.c"], 1, None,
             cannot_write(b"standard output is closed")),
            ("standard input closed", subprocess.PIPE, lambda: os.close(0), ["hello.c"], 0,
             b"hi\r\n", b""),
            ("standard error closed", subprocess.PIPE, lambda: os.close(2), ["hello.c"], 0,
             b"hi\r\n", None),
            ("a full disk", "/dev/full", None, ["hello.c"], 1, None,
             cannot_write(b"no space left on device")),
            ("a file size limit", out_file,
             lambda: resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit)),
             ["MANY.COM"], 1, (b"a line of text, long enough\r\n" * 5000)[:limit],
             cannot_write(b"file size limit")),
        ]
        for what, stdout, preexec, args, status, out, message in cases:
            with self.subTest(what):
                target = open(stdout, "wb") if isinstance(stdout, str) else stdout
                try:
                    proc = subprocess.run([sys.executable, MIVO_DOS, "run", "--mivo", MIVO]
                                          + args, cwd=self.dir, stdin=subprocess.DEVNULL,
                                          stdout=target, stderr=subprocess.PIPE,
                                          preexec_fn=preexec, timeout=120)
                finally:
                    if isinstance(stdout, str):
                        target.close()
                if stdout == out_file:
                    with open(out_file, "rb") as f:
                        proc.stdout = f.read()
                self.assertEqual(proc.returncode, status, proc.stderr)
                if out is not None:
                    self.assertEqual(proc.stdout, out)
                if message is not None:
                    self.assertEqual(proc.stderr, message)

    def test_timeout_must_be_a_positive_number(self):
        self.write("hello.c", HELLO_C)
        for word, shown in (("nan", "nan"), ("inf", "inf"), ("-inf", "-inf"), ("1e999", "inf"),
                            ("-1", "-1"), ("0", "0")):
            with self.subTest(word=word):
                proc = self.mivo_dos("run", f"--timeout={word}", "--mivo", MIVO, "hello.c")
                self.assertEqual((proc.returncode, proc.stdout), (2, b""))
                self.assertTrue(proc.stderr.endswith(
                    f"mivo-dos: --timeout takes a number of seconds above 0, not {shown}\n"
                    .encode()), proc.stderr)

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


if __name__ == "__main__":
    sys.exit(with_mivo.main(sys.modules[__name__], NEEDED, "mivo-dos's tests"))

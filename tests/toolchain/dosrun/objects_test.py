#!/usr/bin/env python3
"""Separate compilation with mivo-dos: `build -c` writes one object per C or .asm file, named
after it; a later build links objects with C and .asm files; -MD, -MMD, -MF and -MP write
make rules; an object of another mivo-dos or another build of the C library is refused;
link errors of objects are told at their C lines as from the C files; --keep-case.

    tests/toolchain/dosrun/objects_test.py --mivo BUILD/mivo

Status 77 (a skip) when dosbox, nasm or binutils are missing, except under CI=true, where
that is a failure."""

import json
import os
import resource
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
MIVO_DOS = os.path.join(ROOT, "mivodos", "mivo-dos")
LIBC = os.path.join(ROOT, "doslib", "libc")
sys.path.insert(0, ROOT)
sys.path.insert(0, os.path.dirname(HERE))  # tests/toolchain
import with_mivo  # noqa: E402
from mivodos import VERSION, objects  # noqa: E402

MIVO = None  # set from --mivo
NEEDED = ("dosbox", "nasm", "ld", "ar", "objcopy", "nm")

PROG_C = """#include <stdio.h>
#include "defs.h"
main()
{
    printf("%s %d %d\\n", NAME, twice(base), triple(2));
}
"""
DEFS_H = """#define NAME "parts"
extern int base;
"""
LIB_C = """#include "defs.h"
int base = 20;
twice(x) int x;
{
    return x * 2;
}
"""
# triple(x) in a module of its own; it reads DATA's paragraph, which DOS relocates in a .EXE.
TRIPLE_ASM = """CODE SEGMENT PUBLIC
ASSUME CS:CODE, SS:DATA, DS:DATA
PUBLIC _triple
_triple:
 PUSH BP
 MOV BP,SP
 MOV AX,DATA
 MOV BX,DS
 SUB AX,BX
 ADD AX,4[BP]
 ADD AX,4[BP]
 ADD AX,4[BP]
 POP BP
 RET
CODE ENDS
END
"""


class ObjectsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mivo-objects-test-")
        self.addCleanup(shutil.rmtree, self.dir, True)

    def write(self, name, text):
        path = os.path.join(self.dir, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)
        return name

    def read(self, name):
        with open(os.path.join(self.dir, name)) as f:
            return f.read()

    def mivo_dos(self, *args, mivo=None):
        return subprocess.run([sys.executable, MIVO_DOS, args[0], "--mivo", mivo or MIVO]
                              + list(args[1:]), cwd=self.dir, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=300)

    def program(self):
        self.write("prog.c", PROG_C)
        self.write("defs.h", DEFS_H)
        self.write("lib.c", LIB_C)
        self.write("Triple.asm", TRIPLE_ASM)

    def test_objects_named_after_their_sources_then_linked(self):
        self.program()
        proc = self.mivo_dos("build", "-c", "prog.c", "lib.c", "Triple.asm")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(sorted(os.listdir(self.dir)),
                         ["Triple.asm", "Triple.o", "defs.h", "lib.c", "lib.o", "prog.c",
                          "prog.o"])
        os.mkdir(os.path.join(self.dir, "obj"))
        proc = self.mivo_dos("build", "-c", "-o", "obj/main.o", "prog.c")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertTrue(os.path.isfile(os.path.join(self.dir, "obj", "main.o")))
        # The objects alone, and mixed with sources, in any order, as .COM and .EXE.
        for args, program in ((["prog.o", "lib.o", "Triple.o"], "PROG.COM"),
                              (["lib.o", "Triple.asm", "obj/main.o", "-o", "P.EXE"], "P.EXE"),
                              (["Triple.o", "lib.c", "prog.o", "-o", "Q.COM"], "Q.COM")):
            with self.subTest(args=args):
                proc = self.mivo_dos("build", *args)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                proc = self.mivo_dos("run", program)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr),
                                 (0, b"parts 40 6\r\n", b""))
        # run builds from objects too.
        proc = self.mivo_dos("run", "prog.o", "lib.o", "Triple.asm")
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, b"parts 40 6\r\n", b""))

    def test_what_separate_compilation_does_not_take(self):
        self.program()
        self.mivo_dos("build", "-c", "lib.c")
        for args, message in (
                (["-c", "-o", "x.o", "prog.c", "lib.c"], "-o with -c names the object of one "
                 "source: give one file, or leave -o out (prog.c gives prog.o)"),
                (["-c", "prog.c", "lib.o"], "-c compiles C and .asm files; lib.o is an "
                 "object already"),
                (["-c", "-MF", "x.d", "prog.c", "lib.c"], "-MF with -c names the rule of one "
                 "source: give one file, or leave -MF out (prog.c gives prog.d)"),
                (["-c", "--map", "prog.c"], "-c links nothing: --map needs a program")):
            with self.subTest(args=args):
                proc = self.mivo_dos("build", *args)
                self.assertEqual(proc.returncode, 2)
                self.assertTrue(proc.stderr.decode().endswith(f"mivo-dos: {message}\n"),
                                proc.stderr)
        self.write("a/util.c", "f()\n{\n}\n")
        self.write("b/util.c", "g()\n{\n}\n")
        proc = self.mivo_dos("build", "-c", "a/util.c", "b/util.c")
        self.assertEqual((proc.returncode, proc.stderr.decode()),
                         (1, "mivo-dos: a/util.c and b/util.c both give util.o: compile them "
                             "one at a time, with -o naming each object\n"))
        self.assertFalse(os.path.exists(os.path.join(self.dir, "util.o")))

    def test_make_rules(self):
        self.program()
        self.write("my prog$.c", '#include "defs.h"\nmain()\n{\n}\n')
        stdio = os.path.join(LIBC, "stdio.h")
        for args, rule_file, rule in (
                (["-c", "-MD", "prog.c"], "prog.d",
                 f"prog.o: prog.c \\\n {stdio} \\\n defs.h\n"),
                (["-c", "-MMD", "prog.c"], "prog.d", "prog.o: prog.c \\\n defs.h\n"),
                (["-c", "-MMD", "-MP", "-o", "obj.o", "prog.c"], "obj.d",
                 "obj.o: prog.c \\\n defs.h\n\ndefs.h:\n"),
                (["-c", "-MF", "deps.mk", "lib.c"], "deps.mk", "lib.o: lib.c \\\n defs.h\n"),
                (["-c", "-MD", "Triple.asm"], "Triple.d", "Triple.o: Triple.asm\n"),
                (["-c", "-MD", "my prog$.c"], "my prog$.d",
                 "my\\ prog$$.o: my\\ prog$$.c \\\n defs.h\n"),
                # A program's rule: every file it is made from, beside the program.
                (["-MMD", "prog.c", "lib.c", "Triple.asm", "-o", "P.EXE"], "P.d",
                 "P.EXE: prog.c \\\n lib.c \\\n Triple.asm \\\n defs.h\n")):
            with self.subTest(args=args):
                proc = self.mivo_dos("build", *args)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                self.assertEqual(self.read(rule_file), rule)

    def test_a_make_rule_names_every_header_read(self):
        # Nested includes, and a header read by one C file only.
        self.write("main.c", '#include "top.h"\nmain()\n{\n    return LEVEL;\n}\n')
        self.write("top.h", '#include "inc/mid.h"\n')
        self.write("inc/mid.h", '#include "low.h"\n')
        self.write("inc/low.h", "#define LEVEL 3\n")
        proc = self.mivo_dos("build", "-c", "-MD", "main.c")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        self.assertEqual(self.read("main.d"),
                         "main.o: main.c \\\n top.h \\\n inc/mid.h \\\n inc/low.h\n")

    def marked_again(self, name, change):
        """Writes the object with its marker's fields changed by change(info)."""
        path = os.path.join(self.dir, name)
        with open(path, "rb") as f:
            blob = objects.elf_section(f.read(), objects.SECTION)
        info = json.loads(zlib.decompress(blob[len(objects.MAGIC):]))
        change(info)
        data = objects.MAGIC + zlib.compress(json.dumps(info).encode())
        with open(path + ".marker", "wb") as f:
            f.write(data)
        subprocess.run(["objcopy", "--update-section", f"{objects.SECTION}={path}.marker",
                        path], check=True)

    def test_objects_of_another_build_are_refused(self):
        self.program()
        proc = self.mivo_dos("build", "-c", "prog.c", "lib.c", "Triple.asm")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        shutil.copy(os.path.join(self.dir, "lib.o"), os.path.join(self.dir, "old.o"))
        self.marked_again("old.o", lambda info: info.update({"mivo-dos": "0.9"}))
        # A compiler of another build (one more byte) has a C library of its own.
        other = os.path.join(self.dir, "other", "mivo")
        os.mkdir(os.path.dirname(other))
        shutil.copy(MIVO, other)
        with open(other, "ab") as f:
            f.write(b"\n")
        proc = self.mivo_dos("build", "-c", "-o", "otherlib.o", "lib.c", mivo=other)
        self.assertEqual(proc.returncode, 0, proc.stderr)
        with open(os.path.join(self.dir, "plain.asm"), "w") as f:
            f.write("section CODE\nglobal _base\n_base: dw 0\n")
        subprocess.run(["nasm", "-f", "elf32", "-o", os.path.join(self.dir, "plain.o"),
                        os.path.join(self.dir, "plain.asm")], check=True)
        self.write("text.o", "not an object\n")
        for lib, message in (
                ("old.o", f"old.o: made by mivo-dos 0.9, not by this one ({VERSION}): "
                          "compile lib.c again (mivo-dos build -c)"),
                ("otherlib.o", "otherlib.o: compiled against another build of the C library "
                               "(build "),
                ("plain.o", "plain.o: not an object of mivo-dos build -c; compile its source "
                            "with mivo-dos build -c"),
                ("text.o", "text.o: not an object; compile its source with mivo-dos "
                           "build -c")):
            with self.subTest(object=lib):
                proc = self.mivo_dos("build", "prog.o", lib, "Triple.o")
                err = proc.stderr.decode()
                self.assertEqual(proc.returncode, 1, err)
                self.assertTrue(err.startswith(f"mivo-dos: {message}"), err)
                self.assertEqual(err.count("\n"), 1, err)
                self.assertFalse(os.path.exists(os.path.join(self.dir, "PROG.COM")))
        # The same object made again by this build links.
        proc = self.mivo_dos("build", "-c", "-o", "otherlib.o", "lib.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        proc = self.mivo_dos("build", "prog.o", "otherlib.o", "Triple.o")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))

    def test_link_errors_of_objects_are_those_of_their_c_files(self):
        self.write("main.c", 'extern char count;\nmain()\n{\n    printf("%d", limit);\n'
                             "    count = helpr(1);\n}\n")
        self.write("data.c", "int limit;\nint count;\nhelper()\n{\n}\nmain()\n{\n}\n")
        from_c = self.mivo_dos("build", "main.c", "data.c")
        self.assertEqual(from_c.returncode, 1)
        self.assertEqual(from_c.stderr.decode(),
                         "main.c:4:18: error: limit is a variable of data.c, not declared in this "
                         "file, so mivo took it for a function\n"
                         '    printf("%d", limit);\n'
                         "main.c:4:18: note: declare it before its first use: extern int limit;\n"
                         "main.c:5:5: error: count is declared a char here, but data.c defines it "
                         "as an int\n"
                         "    count = helpr(1);\n"
                         "main.c:5:5: note: declare it as data.c defines it: extern int count;\n")
        self.write("main.c", 'extern int limit;\nmain()\n{\n    printf("%d", limit);\n'
                             "    return helpr(1);\n}\n")
        from_c = self.mivo_dos("build", "main.c", "data.c")
        self.assertEqual(from_c.returncode, 1)
        self.assertEqual(from_c.stderr.decode(),
                         "main.c:2:1: error: main is defined here and in data.c\n"
                         "main()\n"
                         "data.c:6:1: note: the other definition of main\n"
                         "main.c:5:12: error: undefined function helpr\n"
                         "    return helpr(1);\n"
                         "main.c:5:12: note: did you mean helper?\n")
        proc = self.mivo_dos("build", "-c", "main.c", "data.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        for names in (["main.o", "data.o"], ["main.o", "data.c"]):
            with self.subTest(names=names):
                proc = self.mivo_dos("build", *names)
                self.assertEqual((proc.returncode, proc.stderr), (1, from_c.stderr))

    def test_more_objects_than_the_command_line_of_ld_would_hold(self):
        # ld is given the objects in a file: with a stack of 128 pages the limit on a command
        # line is 32 pages, which 3500 names in the build's folder pass while the short names
        # on the command line of mivo-dos stay well within it.
        self.write("empty.c", "")
        proc = self.mivo_dos("build", "-c", "empty.c")
        self.assertEqual(proc.returncode, 0, proc.stderr)
        names = [f"{i}.o" for i in range(1, 3501)]
        for name in names:
            shutil.copy(os.path.join(self.dir, "empty.o"), os.path.join(self.dir, name))
        self.write("main.c", 'main()\n{\n    puts("many");\n}\n')
        limit = 32 * os.sysconf("SC_PAGE_SIZE")

        def small_stack():
            resource.setrlimit(resource.RLIMIT_STACK, (4 * limit, resource.RLIM_INFINITY))
        proc = subprocess.run([sys.executable, MIVO_DOS, "build", "--mivo", MIVO, "-o",
                               "MANY.EXE", "main.c"] + names, cwd=self.dir,
                              env={"PATH": os.environ["PATH"]}, preexec_fn=small_stack,
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        proc = self.mivo_dos("run", "MANY.EXE")
        self.assertEqual((proc.returncode, proc.stdout), (0, b"many\r\n"))

    def test_keep_case(self):
        self.write("Prog.c", 'main()\n{\n    puts("kept");\n}\n')
        for args, program, link_map in ((["Prog.c"], "PROG.COM", None),
                                        (["--keep-case", "--map", "Prog.c"], "Prog.com",
                                         "Prog.map"),
                                        (["--map", "-o", "low.exe", "Prog.c"], "low.exe",
                                         "low.map")):
            with self.subTest(args=args):
                before = set(os.listdir(self.dir))
                proc = self.mivo_dos("build", *args)
                self.assertEqual((proc.returncode, proc.stderr), (0, b""))
                made = set(os.listdir(self.dir)) - before
                self.assertEqual(made, {program} | ({link_map} if link_map else set()))
                proc = self.mivo_dos("run", program)
                self.assertEqual((proc.returncode, proc.stdout), (0, b"kept\r\n"))
                for name in made:
                    os.remove(os.path.join(self.dir, name))


    def test_a_function_of_the_program_with_a_library_name_under_O(self):
        # -O drops MOV CL,n before calls of the C library's functions that do not read the
        # count; a function of the program's own with such a name may read it.
        self.write("a.c", 'main()\n{\n    printf("%d %d\\n", strlen("abc"), '
                          'strlen("abc", 7));\n}\n')
        self.write("counts.c", "strlen(last) int last;\n{\n    return MIVOARGC() * 10;\n}\n")
        self.write("five.c", "strlen(s) char *s;\n{\n    return 5;\n}\n")
        proc = self.mivo_dos("build", "-c", "-o", "counts.o", "counts.c")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        for args, out in ((["a.c", "counts.c"], b"10 20\r\n"),
                          (["counts.c", "a.c"], b"10 20\r\n"),
                          (["a.c", "counts.o"], b"10 20\r\n"),
                          (["a.c", "five.c"], b"5 5\r\n")):
            with self.subTest(args=args):
                proc = self.mivo_dos("run", "-O", *args)
                self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, out, b""))
        # An object of build -c -O was made without the program's other files: a function
        # of theirs that reads the count is refused, one that does not is taken.
        proc = self.mivo_dos("build", "-c", "-O", "a.c")
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        proc = self.mivo_dos("run", "a.o", "five.c")
        self.assertEqual((proc.returncode, proc.stdout, proc.stderr), (0, b"5 5\r\n", b""))
        for others in (["counts.c"], ["counts.o"]):
            with self.subTest(others=others):
                proc = self.mivo_dos("build", "a.o", *others)
                self.assertEqual(proc.returncode, 1)
                self.assertEqual(proc.stderr.decode(),
                                 "mivo-dos: a.o: compiled with -O, which took strlen for the "
                                 f"C library's function, but {others[0]} defines it: compile "
                                 "a.c again without -O, or build it with the program's other "
                                 "files in one command\n")


if __name__ == "__main__":
    sys.exit(with_mivo.main(sys.modules[__name__], NEEDED, "the tests of objects"))

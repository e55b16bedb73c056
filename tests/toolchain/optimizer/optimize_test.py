#!/usr/bin/env python3
"""Tests of the optimizing pass of mivo-dos -O (mivodos/optimize.py, optrules.py): each rule
on assembly text, where its condition holds and where it does not; the rule lists of -O=;
functions the pass does not understand left as they are; and the C library's readers of CL
against the list that the pass (and CONTRACT.md) takes them from.

    optimize_test.py [--mivo BIN] [unittest options]

Without --mivo the test of the C library is not run (under CI=true that is a failure)."""

import argparse
import os
import re
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, ROOT)
from mivodos import optimize  # noqa: E402
from mivodos.optrules import RULES  # noqa: E402

MIVO = None
HEAD = ["CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA", "PUBLIC _f", "_f:"]
TAIL = ["EXTRN _h:NEAR", "CODE ENDS", "END"]


def body(text):
    lines = text.split("\n")
    return lines[len(HEAD):len(lines) - len(TAIL)]


def run(lines, rules, cl_free=(), extra=()):
    text = "\n".join(HEAD + lines + list(extra) + TAIL)
    out = optimize.optimize_text(text, rules, cl_free)
    return body(out)[:len(body(out)) - len(extra)] if extra else body(out)


def ops(text):
    return [ln for ln in text.strip().split("\n")]


# (rule, function body, expected body or None for "unchanged")
CASES = [
    # cmpjump: the relation's jump; JE after the test takes the opposite one
    ("cmpjump", """MOV BX,4[BP]
MOV AX,10
CALL __ge
OR AX,AX
JNE $+5
JMP NEAR PTR _2
MOV AX,1
RET
_2:
XOR AX,AX
RET""", """MOV BX,4[BP]
MOV AX,10
CMP BX,AX
JGE $+5
JMP NEAR PTR _2
MOV AX,1
RET
_2:
XOR AX,AX
RET"""),
    ("cmpjump", """CALL __ult
OR AX,AX
JE $+5
JMP NEAR PTR _2
XOR AX,AX
_2:
MOV AX,3
RET""", """CMP BX,AX
JAE $+5
JMP NEAR PTR _2
XOR AX,AX
_2:
MOV AX,3
RET"""),
    ("cmpjump", """CALL __lneg
OR AX,AX
JNE $+5
JMP NEAR PTR _2
XOR AX,AX
_2:
MOV AX,3
RET""", """OR AX,AX
JE $+5
JMP NEAR PTR _2
XOR AX,AX
_2:
MOV AX,3
RET"""),
    # the 0/1 is the result at _2 (RET reads AX): kept
    ("cmpjump", """CALL __lt
OR AX,AX
JNE $+5
JMP NEAR PTR _2
MOV AX,5
_2:
RET""", None),
    # shortjump: in reach forward and back; not past 127 bytes
    ("shortjump", """_3:
CMP BX,AX
JL $+5
JMP NEAR PTR _2
JMP _3
_2:
RET""", """_3:
CMP BX,AX
JGE _2
JMP _3
_2:
RET"""),
    ("shortjump", """_3:
MOV AX,1
OR AX,AX
JE $+5
JMP NEAR PTR _3
RET""", """_3:
MOV AX,1
OR AX,AX
JNE _3
RET"""),
    ("shortjump", "OR AX,AX\nJE $+5\nJMP NEAR PTR _2\n" + "MOV AX,-2[BP]\n" * 43 + "_2:\nRET",
     None),
    ("shortjump", "OR AX,AX\nJE $+5\nJMP NEAR PTR _2\n" + "MOV AX,-2[BP]\n" * 31 + "_2:\nRET",
     "OR AX,AX\nJNE _2\n" + "MOV AX,-2[BP]\n" * 31 + "_2:\nRET"),
    # local: the store through BX to a local, and a read-modify-write through it
    ("local", """LEA BX,-2[BP]
MOV AX,2
MOV [BX],AX
RET""", """MOV AX,2
MOV -2[BP],AX
RET"""),
    ("local", """LEA BX,-4[BP]
MOV AX,[BX]
INC WORD PTR 2[BX]
RET""", """MOV AX,-4[BP]
INC WORD PTR -2[BP]
RET"""),
    ("local", """MOV BX,OFFSET _s+2
MOV AL,[BX]
CBW
RET""", """MOV AL,BYTE PTR _s+2
CBW
RET"""),
    ("local", """MOV BX,OFFSET _s
ADD BX,-2[BP]
MOV AL,[BX]
CBW
RET""", """MOV BX,-2[BP]
MOV AL,BYTE PTR _s[BX]
CBW
RET"""),
    # the address itself is pushed: kept
    ("local", """LEA BX,-2[BP]
PUSH BX
MOV AX,[BX]
RET""", None),
    # BX is still needed after the use (RET does not read it, the CALL argument does)
    ("local", """LEA BX,-2[BP]
MOV AX,[BX]
MOV AX,BX
RET""", None),
    # fold: a constant into the comparison, then the memory operand
    ("fold", """MOV BX,-2[BP]
MOV AX,200
CMP BX,AX
JL _2
_2:
XOR AX,AX
RET""", """CMP WORD PTR -2[BP],200
JL _2
_2:
XOR AX,AX
RET"""),
    # AX (200) is the function's result: the comparison keeps reading it
    ("fold", """MOV AX,200
CMP BX,AX
RET""", None),
    ("fold", """MOV BX,_g
ADD AX,BX
RET""", """ADD AX,_g
RET"""),
    ("fold", """MOV BX,-2[BP]
PUSH BX
MOV AX,1
RET""", """PUSH -2[BP]
MOV AX,1
RET"""),
    # BX is read after the addition: kept
    ("fold", """MOV BX,_g
ADD AX,BX
ADD AX,BX
RET""", None),
    # the memory is written between the load and the use: kept
    ("fold", """MOV BX,_g
MOV _g,AX
ADD AX,BX
RET""", None),
    # switch: a dense table becomes a jump table; the default gets a label
    ("switch", """MOV AX,4[BP]
CALL __switch
 DW _5
 DW 1
 DW _6
 DW 2
 DW _7
 DW 4
 DW 0
JMP _8
_5:
_6:
_7:
_8:
RET""", """MOV AX,4[BP]
MOV BX,AX
SUB BX,1
CMP BX,3
JBE $+5
JMP NEAR PTR @O1
SHL BX,1
JMP @O2[BX]
@O2 DW _5
 DW _6
 DW @O1
 DW _7
@O1:
JMP _8
_5:
_6:
_7:
_8:
RET"""),
    # values too sparse for a table: kept
    ("switch", """CALL __switch
 DW _5
 DW 1
 DW _6
 DW 200
 DW _7
 DW 4000
 DW 0
_5:
_6:
_7:
RET""", None),
    # pushpop
    ("pushpop", """PUSH AX
MOV AX,-2[BP]
POP BX
ADD AX,BX
RET""", """MOV BX,AX
MOV AX,-2[BP]
ADD AX,BX
RET"""),
    ("pushpop", """LEA BX,-4[BP]
PUSH BX
MOV AX,[BX]
POP BX
MOV [BX],AX
RET""", """LEA BX,-4[BP]
MOV AX,[BX]
MOV [BX],AX
RET"""),
    # BX is changed between: kept
    ("pushpop", """PUSH AX
MOV BX,-2[BP]
POP BX
RET""", None),
    # dead
    ("dead", """MOV AX,-2[BP]
MOV BX,3
MOV AX,1
RET""", """MOV AX,1
RET"""),
    # a division that may stop the program, and a store: kept
    ("dead", """CWD
IDIV BX
MOV _g,AX
XOR AX,AX
RET""", """CWD
IDIV BX
MOV _g,AX
XOR AX,AX
RET"""),
    # jumps: to the next line; to a jump; code after a jump; a label no one names
    ("jumps", """JMP _2
_2:
MOV AX,1
JMP _3
MOV AX,2
_4:
MOV AX,3
_3:
JMP _5
_5:
RET""", """MOV AX,1
RET"""),
    ("jumps", """OR AX,AX
JNE $+5
JMP NEAR PTR _2
JMP _3
_2:
MOV AX,1
_3:
RET""", """OR AX,AX
JE $+5
JMP NEAR PTR _3
MOV AX,1
_3:
RET"""),
    # known: && and || code whose 0/1 is tested at once
    ("known", """XOR AX,AX
JMP _11
_10:
MOV AX,1
_11:
OR AX,AX
JNE $+5
JMP NEAR PTR _9
MOV _g,2
_9:
MOV AX,4
RET""", """XOR AX,AX
JMP _9
_10:
MOV AX,1
JMP @O1
_11:
OR AX,AX
JNE $+5
JMP NEAR PTR _9
@O1:
MOV _g,2
_9:
MOV AX,4
RET"""),
    # xchg, rmw, test0, adjsp
    ("xchg", """MOV AX,10
XCHG AX,BX
CWD
IDIV BX
RET""", """MOV AX,BX
MOV BX,10
CWD
IDIV BX
RET"""),
    ("xchg", """MOV AX,[BX]
XCHG AX,BX
RET""", None),
    ("rmw", """MOV AX,-2[BP]
INC AX
MOV -2[BP],AX
XOR AX,AX
RET""", """INC WORD PTR -2[BP]
XOR AX,AX
RET"""),
    ("rmw", """MOV AX,-2[BP]
ADD AX,_g
MOV _g,AX
XOR AX,AX
RET""", """MOV AX,-2[BP]
ADD _g,AX
XOR AX,AX
RET"""),
    # AX is the result: kept
    ("rmw", """MOV AX,-2[BP]
INC AX
MOV -2[BP],AX
RET""", None),
    ("test0", """MOV AL,-3[BP]
CBW
OR AX,AX
JE _2
_2:
XOR AX,AX
RET""", """CMP BYTE PTR -3[BP],0
JE _2
_2:
XOR AX,AX
RET"""),
    # AL is read after: only the CBW and OR become one test of AL
    ("test0", """MOV AL,-3[BP]
CBW
OR AX,AX
JE _2
_2:
MOV _c,AL
XOR AX,AX
RET""", """MOV AL,-3[BP]
OR AL,AL
JE _2
_2:
MOV _c,AL
XOR AX,AX
RET"""),
    ("test0", """MOV AX,_g
OR AX,AX
JE _2
_2:
XOR AX,AX
RET""", """CMP WORD PTR _g,0
JE _2
_2:
XOR AX,AX
RET"""),
    ("adjsp", """PUSH AX
MOV CL,1
CALL _h
ADD SP,2
RET""", """PUSH AX
MOV CL,1
CALL _h
POP CX
RET"""),
    # the flags are read after: kept
    ("adjsp", """ADD SP,2
JE _2
_2:
RET""", None),
]


class RuleCases(unittest.TestCase):
    def test_cases(self):
        for rule, source, expected in CASES:
            with self.subTest(rule=rule, source=source.split("\n")[:4]):
                lines = source.split("\n")
                want = lines if expected is None else expected.split("\n")
                self.assertEqual(run(lines, {rule}), want)

    def test_every_rule_has_a_case_that_applies(self):
        for rule in set(RULES) - {"argc"}:  # argc: class Argc
            applied = [c for c in CASES if c[0] == rule and c[2] is not None]
            self.assertTrue(applied, f"no case where {rule} rewrites")

    def test_rules_off_change_nothing(self):
        for rule, source, expected in CASES:
            lines = source.split("\n")
            self.assertEqual(run(lines, set()), lines)


class Argc(unittest.TestCase):
    """MOV CL,n before a call of a function known not to read CL is removed; before one
    that may read it, kept."""

    def module(self, callee_body, callee="_g", cl_free=()):
        text = "\n".join(["CODE SEGMENT PUBLIC", "PUBLIC _g", "_g:"] + callee_body +
                         ["PUBLIC _f", "_f:", "PUSH AX", f"MOV CL,1", f"CALL {callee}",
                          "POP CX", "RET", "CODE ENDS", "END"])
        return optimize.optimize_text(text, {"argc"}, cl_free)

    def test_local_function_that_ignores_the_count(self):
        self.assertNotIn("MOV CL,1", self.module(["MOV AX,4[BP]", "RET"]))

    def test_local_function_that_reads_the_count(self):
        self.assertIn("MOV CL,1", self.module(["CALL _MIVOARGC", "RET"]))

    def test_local_function_with_unknown_lines(self):
        self.assertIn("MOV CL,1", self.module(["REP MOVSB", "RET"]))

    def test_external_function(self):
        self.assertIn("MOV CL,1", self.module(["RET"], callee="_h"))
        self.assertNotIn("MOV CL,1", self.module(["RET"], callee="_h", cl_free={"_h"}))


class Safety(unittest.TestCase):
    def test_function_not_understood_is_kept(self):
        lines = ["LEA BX,-2[BP]", "MOV AX,2", "MOV [BX],AX", " DB 1,2", "RET"]
        self.assertEqual(run(lines, None), lines)

    def test_pair_that_does_not_skip_a_near_jump_is_kept(self):
        lines = ["CALL __lt", "OR AX,AX", "JNE $+5", "MOV AX,-2[BP]", "RET"]
        self.assertEqual(run(lines, None), lines)

    def test_outside_functions_is_kept(self):
        text = "DATA SEGMENT PUBLIC\n_x DW 0\nDATA ENDS\nEND"
        self.assertEqual(optimize.optimize_text(text), text)

    def test_line_ends_kept(self):
        text = "\r\n".join(HEAD + ["MOV AX,1", "MOV AX,2", "RET"] + TAIL)
        out = optimize.optimize_text(text)
        self.assertEqual(out.split("\r\n")[len(HEAD):-len(TAIL)], ["MOV AX,2", "RET"])


class RuleLists(unittest.TestCase):
    def test_lists(self):
        every = set(RULES)
        table = [("all", every), ("fold,dead", {"fold", "dead"}), ("-fold", every - {"fold"}),
                 ("-fold,-dead", every - {"fold", "dead"}), ("all,-switch", every - {"switch"})]
        for text, want in table:
            self.assertEqual(optimize.parse_rules(text), want, text)

    def test_unknown_rule(self):
        for text in ("folds", "", "-nothing"):
            with self.assertRaises(ValueError):
                optimize.parse_rules(text)


class LibraryReaders(unittest.TestCase):
    """The C library's functions that read CL at entry are those LIBRARY_CL_READERS names
    (the list CONTRACT.md documents), by the pass's own scan of every module."""

    def test_readers(self):
        if MIVO is None:
            if os.environ.get("CI") == "true":
                self.fail("--mivo is needed for the C library's test")
            self.skipTest("no --mivo")
        from mivodos.compile import compile_c
        from mivodos.paths import Layout, libc_sources
        layout = Layout()
        found = set()
        with tempfile.TemporaryDirectory() as work:
            for source in libc_sources(layout.libc_dir):
                asm = os.path.join(work, source + ".asm")
                compile_c(MIVO, [source], [], asm, cwd=str(layout.libc_dir))
                with open(asm, encoding="latin-1", newline="") as f:
                    text = f.read()
                lines = [optimize.Line(t) for t in text.split("\r\n")]
                ctx = optimize.Context(set(RULES), set(), text)
                pieces = optimize.split_module(lines)
                fns = []
                for kind, p in pieces:
                    if kind != "fn":
                        continue
                    if optimize.understood(p):
                        fns.append(optimize.Function(p, ctx))
                    else:  # #asm: no MIVOARGC, and CX set (by an INT too) before it is read
                        set_first = False
                        for ln in p:
                            code = ln.text.split(";")[0].upper().strip()
                            self.assertNotIn("MIVOARGC", code, f"{source}: {p[0].name}")
                            if re.match(r"^(INT\b|MOV C[XL],|XOR CX,CX|XOR CL,CL)", code):
                                set_first = True
                            elif re.search(r"\b(CL|CX)\b", code):
                                self.assertTrue(set_first, f"{source}: {p[0].name}: {code}")
                optimize.settle_cl(fns, ctx)
                found |= {f.lines[0].name for f in fns if ctx.local_reads_cl[f.lines[0].name]}
        self.assertEqual(found, optimize.LIBRARY_CL_READERS - {"_MIVOARGC"})


if __name__ == "__main__":
    ap = argparse.ArgumentParser(add_help=False)
    ap.add_argument("--mivo")
    known, rest = ap.parse_known_args()
    MIVO = os.path.abspath(known.mivo) if known.mivo else None
    unittest.main(argv=[sys.argv[0]] + rest)

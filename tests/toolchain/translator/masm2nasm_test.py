#!/usr/bin/env python3
"""Tests of mivodos/masm2nasm.py: the MASM forms that mivo writes (every PCode template as
mivo's own printer expands it, the file layout lines, the data lines), the forms the
run-time library uses, and the errors for what the translator does not know."""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
sys.path.insert(0, ROOT)
from mivodos import masm2nasm  # noqa: E402

# A module around the lines under test: _x is a word variable, _c a byte variable, _w an
# external word, _b an external byte, _g an external function, _f a code label, _5 an
# internal code label, _3 a literal pool, cmptab a word table in the code segment, K a
# constant.
RUNTIME_NAMES = "eq ne le lt ge gt ule ult uge ugt lneg switch".split()
PROLOGUE = [
    "CODE SEGMENT PUBLIC",
    "ASSUME CS:CODE, SS:DATA, DS:DATA",
] + [f"extrn __{n}: near" for n in RUNTIME_NAMES] + [
    "EXTRN _g:NEAR",
    "cmptab DW 0",
    "_f:",
    "_5:",
]
EPILOGUE = [
    "CODE ENDS",
    "DATA SEGMENT PUBLIC",
    "_x DW 0",
    "_c DB 0",
    "_3 DB 104,105,0",
    "EXTRN _w:WORD",
    "EXTRN _b:BYTE",
    "K EQU 12",
    "DATA ENDS",
    "END",
]


def translate_module(lines, name="T.ASM"):
    return masm2nasm.translate_text(name, "\r\n".join(lines) + "\r\n")


def nasm_of_lines(code_lines):
    """The NASM lines made from code_lines placed in the code segment of the module."""
    text = translate_module(PROLOGUE + code_lines + EPILOGUE)
    first = len(PROLOGUE) + 1
    last = first + len(code_lines) - 1
    result, keep = [], False
    for line in text.splitlines():
        m = re.match(r"%line (\d+)\+0 ", line)
        if m:
            keep = first <= int(m.group(1)) <= last
            continue
        if keep:
            result.append(line.strip())
    return result


EXPANSIONS = None  # the pcode_expansions program, from the command line


def expand_all(triples):
    """The texts mivo's template printer writes for each (PCode, operand, symbol), from
    the pcode_expansions program built with mivo (the literal pool's label is 3)."""
    args = [str(part) for triple in triples for part in triple]
    result = subprocess.run([EXPANSIONS] + args, check=True, capture_output=True)
    texts = result.stdout.decode("ascii").split("\f")
    assert texts[-1] == "", texts[-1]
    return dict(zip(triples, texts[:-1]))


def pcode_names():
    result = subprocess.run([EXPANSIONS], check=True, capture_output=True)
    return result.stdout.decode("ascii").split()


# For every PCode: (operand, symbol, the PCode whose template completes an open line with
# its operand, or None) -> the NASM lines. The operands are the interesting ones: zero and
# nonzero where the template chooses, a negative displacement, a byte and a word symbol.
PCODE_CASES = {
    "ADD_AB": [((0, "x", None), ["add ax,bx"])],
    "ADJ_SP": [((-4, "x", None), ["add sp,-4"]), ((0, "x", None), [])],
    "AND_AB": [((0, "x", None), ["and ax,bx"])],
    "NEG_A": [((0, "x", None), ["neg ax"])],
    "SET_ARGC": [((3, "x", None), ["mov cl,3"]), ((0, "x", None), ["xor cl,cl"])],
    "SHL_BA": [((0, "x", None), ["mov cx,ax", "mov ax,bx", "sal ax,cl"])],
    "SAR_BA": [((0, "x", None), ["mov cx,ax", "mov ax,bx", "sar ax,cl"])],
    "CALL_A": [((0, "x", None), ["call ax"])],
    "CALL_M": [((0, "f", None), ["call $_f"]), ((0, "g", None), ["call $_g"]),
               ((0, "x", None), ["call word [$_x]"])],
    "DB_OPEN": [((0, "x", ("DB_VALUES", "1,-2,3")), ["db 1,-2,3"])],
    "DB_VAL": [((-56, "x", None), ["db -56"])],
    "DB_ZEROS": [((6, "x", None), ["times 6 db 0"])],
    "NOT_A": [((0, "x", None), ["not ax"])],
    "DBL_A": [((0, "x", None), ["shl ax,1"])],
    "DBL_B": [((0, "x", None), ["shl bx,1"])],
    "DIV_AB": [((0, "x", None), ["cwd", "idiv bx"])],
    "UDIV_AB": [((0, "x", None), ["xor dx,dx", "div bx"])],
    "ENTER": [((0, "x", None), ["push bp", "mov bp,sp"])],
    "JMP_IF_NZ": [((5, "x", None), ["or ax,ax", "je short $+5", "jmp near $_5"])],
    "CMP_EQ": [((0, "x", None), ["call $__eq"])],
    "JMP_IF_NEG": [((5, "x", None), ["or ax,ax", "jge short $+5", "jmp near $_5"])],
    "CMP_GE": [((0, "x", None), ["call $__ge"])],
    "CMP_UGE": [((0, "x", None), ["call $__uge"])],
    "ADDR_A_LIT": [((7, "x", None), ["mov ax,$_3+7"]), ((0, "x", None), ["mov ax,$_3"])],
    "ADDR_A_M": [((0, "x", None), ["mov ax,$_x"]), ((0, "f", None), ["mov ax,$_f"]),
                 ((0, "b", None), ["mov ax,$_b"])],
    "LDB_A_M": [((0, "c", None), ["mov al,byte [$_c]", "cbw"]),
                ((0, "b", None), ["mov al,byte [$_b]", "cbw"])],
    "LDUB_A_M": [((0, "c", None), ["mov al,byte [$_c]", "xor ah,ah"])],
    "LDB_A_X": [((5, "x", None), ["mov al,[bx+5]", "cbw"]), ((0, "x", None), ["mov al,[bx]", "cbw"])],
    "LDUB_A_X": [((-3, "x", None), ["mov al,[bx-3]", "xor ah,ah"])],
    "LDW_A_M": [((0, "x", None), ["mov ax,word [$_x]"]), ((0, "w", None), ["mov ax,word [$_w]"])],
    "LDW_A_I": [((-1, "x", None), ["mov ax,-1"]), ((0, "x", None), ["xor ax,ax"])],
    "LDW_A_X": [((4, "x", None), ["mov ax,[bx+4]"]), ((0, "x", None), ["mov ax,[bx]"])],
    "LDW_B_I": [((-32768, "x", None), ["mov bx,-32768"]), ((0, "x", None), ["xor bx,bx"])],
    "JMP_IF_LE0": [((5, "x", None), ["or ax,ax", "jg short $+5", "jmp near $_5"])],
    "CMP_GT": [((0, "x", None), ["call $__gt"])],
    "CMP_UGT": [((0, "x", None), ["call $__ugt"])],
    "DW_OPEN": [((0, "x", ("DW_VALUES", "1,-32768,65535")), ["dw 1,-32768,65535"])],
    "DW_VAL": [((10, "x", None), ["dw 10"])],
    "DW_ZEROS": [((3, "x", None), ["times 3 dw 0"])],
    "JMP_L": [((5, "x", None), ["jmp $_5"])],
    "LABEL": [((7, "x", None), ["$_7:"])],
    "JMP_IF_GT0": [((5, "x", None), ["or ax,ax", "jle short $+5", "jmp near $_5"])],
    "CMP_LE": [((0, "x", None), ["call $__le"])],
    "CMP_ULE": [((0, "x", None), ["call $__ule"])],
    "LNOT_A": [((0, "x", None), ["call $__lneg"])],
    "JMP_IF_GE0": [((5, "x", None), ["or ax,ax", "jl short $+5", "jmp near $_5"])],
    "CMP_LT": [((0, "x", None), ["call $__lt"])],
    "CMP_ULT": [((0, "x", None), ["call $__ult"])],
    "MOD_AB": [((0, "x", None), ["cwd", "idiv bx", "mov ax,dx"])],
    "UMOD_AB": [((0, "x", None), ["xor dx,dx", "div bx", "mov ax,dx"])],
    "MOV_B_A": [((0, "x", None), ["mov bx,ax"])],
    "MUL_AB": [((0, "x", None), ["imul bx"])],
    "UMUL_AB": [((0, "x", None), ["mul bx"])],
    "JMP_IF_Z": [((5, "x", None), ["or ax,ax", "jne short $+5", "jmp near $_5"])],
    "CMP_NE": [((0, "x", None), ["call $__ne"])],
    "DW_LABEL": [((5, "x", None), ["dw $_5"])],
    "OR_AB": [((0, "x", None), ["or ax,bx"])],
    "ADDR_A_S": [((-6, "x", None), ["lea ax,[bp-6]"]), ((0, "x", None), ["lea ax,[bp]"])],
    "POP_B": [((0, "x", None), ["pop bx"])],
    "PUSH_A": [((0, "x", None), ["push ax"])],
    "STB_M_A": [((0, "c", None), ["mov byte [$_c],al"])],
    "STB_X_A": [((0, "x", None), ["mov [bx],al"])],
    "STW_M_A": [((0, "x", None), ["mov word [$_x],ax"])],
    "STW_X_A": [((0, "x", None), ["mov [bx],ax"])],
    "DEC_A_N": [((2, "x", None), ["dec ax", "dec ax"]), ((0, "x", None), [])],
    "LABEL_REF": [((8, "x", ("DB_OPEN", 0)), ["$_8:", "db 1,-2,3"])],
    "LEAVE": [((-6, "x", None), ["mov sp,bp", "pop bp", "ret"]), ((0, "x", None), ["pop bp", "ret"])],
    "INC_A_N": [((1, "x", None), ["inc ax"])],
    "SUB_AB": [((0, "x", None), ["sub ax,bx"])],
    "SWAP_AB": [((0, "x", None), ["xchg ax,bx"])],
    "SWAP_A_TOS": [((0, "x", None), ["pop bx", "xchg ax,bx", "push bx"])],
    "SWITCH_CALL": [((0, "x", None), ["call $__switch"])],
    "XOR_AB": [((0, "x", None), ["xor ax,bx"])],
    "ADD_A_I": [((300, "x", None), ["add ax,300"]), ((0, "x", None), [])],
    "ADD_B_A": [((0, "x", None), ["add bx,ax"])],
    "ADD_B_I": [((-3, "x", None), ["add bx,-3"])],
    "ADDB_X_I": [((2, "x", None), ["add byte [bx],2"])],
    "ADDW_X_I": [((2, "x", None), ["add word [bx],2"])],
    "ADD_M_": [((0, "x", ("COMMA_N", 5)), ["add word [$_x],5"]),
               ((0, "c", ("COMMA_N", 2)), ["add byte [$_c],2"])],
    "COMMA_N": [((0, "x", ("AFTER", "MOV_M_")), ["mov word [$_x],0"])],
    "DECB_X": [((0, "x", None), ["dec byte [bx]"])],
    "DECW_X": [((0, "x", None), ["dec word [bx]"])],
    "ADDR_B_M": [((0, "x", None), ["mov bx,$_x"])],
    "ADDR_B_M_": [((0, "x", ("PLUS_N", 6)), ["mov bx,$_x+6"]),
                  ((0, "x", ("PLUS_N", 0)), ["mov bx,$_x"])],
    "LDB_A_S": [((-3, "x", None), ["mov al,[bp-3]", "cbw"])],
    "LDUB_A_S": [((7, "x", None), ["mov al,[bp+7]", "xor ah,ah"])],
    "LDW_A_M_": [((0, "x", ("PLUS_N", 4)), ["mov ax,word [$_x+4]"]),
                 ((0, "x", ("PLUS_N", 0)), ["mov ax,word [$_x]"])],
    "LDW_A_S": [((4, "x", None), ["mov ax,[bp+4]"])],
    "LDW_B_M": [((0, "x", None), ["mov bx,word [$_x]"])],
    "LDW_B_X": [((2, "x", None), ["mov bx,[bx+2]"]), ((0, "x", None), ["mov bx,[bx]"])],
    "LDW_B_S": [((-2, "x", None), ["mov bx,[bp-2]"])],
    "INCB_X": [((0, "x", None), ["inc byte [bx]"])],
    "INCW_X": [((0, "x", None), ["inc word [bx]"])],
    "PLUS_N": [((3, "x", ("AFTER", "LDW_A_M_")), ["mov ax,word [$_x+3]"])],
    "ADDR_B_S": [((-9, "x", None), ["lea bx,[bp-9]"])],
    "PUSH_B": [((0, "x", None), ["push bx"])],
    "PUSH_M": [((0, "x", None), ["push word [$_x]"])],
    "PUSH_X": [((6, "x", None), ["push word [bx+6]"]), ((0, "x", None), ["push word [bx]"])],
    "PUSH_S": [((-4, "x", None), ["push word [bp-4]"]), ((0, "x", None), ["push word [bp]"])],
    "MOV_M_": [((0, "x", ("COMMA_N", -5)), ["mov word [$_x],-5"]),
               ((0, "c", ("COMMA_N", 300)), ["mov byte [$_c],44"]),
               ((0, "c", ("COMMA_N", -1)), ["mov byte [$_c],-1"])],
    "DEC_B_N": [((2, "x", None), ["dec bx", "dec bx"])],
    "INC_B_N": [((1, "x", None), ["inc bx"])],
    "SUB_M_": [((0, "x", ("COMMA_N", 3)), ["sub word [$_x],3"])],
    "SUB_A_I": [((3, "x", None), ["sub ax,3"])],
    "SUBB_X_I": [((3, "x", None), ["sub byte [bx],3"])],
    "SUBW_X_I": [((3, "x", None), ["sub word [bx],3"])],
}


class PCodeTemplates(unittest.TestCase):
    """Each template of the PCode table, printed as mivo prints it, translates to the
    NASM instructions that do the same."""

    @staticmethod
    def pieces(name, operand, symbol, follow):
        """The (PCode, operand, symbol) expansions that make up one case's text, and the
        literal text between them."""
        parts = [(name, operand, symbol)]
        if follow is not None:
            kind, value = follow
            if kind == "AFTER":  # the case is the completing PCode: print its opener first
                parts.insert(0, (value, 0, symbol))
            elif kind in ("DB_VALUES", "DW_VALUES"):
                parts.append(value + "\n")
            elif kind == "DB_OPEN":
                parts += [("DB_OPEN", 0, "x"), "1,-2,3\n"]
            else:
                parts.append((kind, value, symbol))
        return parts

    @classmethod
    def setUpClass(cls):
        triples = []
        for name, cases in PCODE_CASES.items():
            for (operand, symbol, follow), _ in cases:
                triples += [p for p in cls.pieces(name, operand, symbol, follow)
                            if isinstance(p, tuple)]
        cls.expansions = expand_all(list(dict.fromkeys(triples)))

    def text_for(self, name, operand, symbol, follow):
        return "".join(self.expansions[p] if isinstance(p, tuple) else p
                       for p in self.pieces(name, operand, symbol, follow))

    def test_every_pcode_has_cases(self):
        self.assertEqual(sorted(pcode_names()), sorted(PCODE_CASES))

    def test_templates(self):
        for name, cases in PCODE_CASES.items():
            for (operand, symbol, follow), expected in cases:
                with self.subTest(pcode=name, operand=operand, symbol=symbol):
                    text = self.text_for(name, operand, symbol, follow)
                    lines = [l for l in text.split("\n") if l != ""]
                    self.assertEqual(nasm_of_lines(lines), expected, text)


class LayoutLines(unittest.TestCase):
    """The lines that frame mivo's output and its data definitions."""

    def test_worked_example(self):
        masm = ["CODE SEGMENT PUBLIC", "ASSUME CS:CODE, SS:DATA, DS:DATA"]
        masm += [f"extrn __{n}: near" for n in
                 "eq ne le lt ge gt ule ult uge ugt lneg switch".split()]
        masm += ["dw 0", "CODE ENDS", "DATA SEGMENT PUBLIC", "dw 0", "PUBLIC _x",
                 "_x DW 1 DUP(0)", "DATA ENDS", "CODE SEGMENT PUBLIC",
                 "ASSUME CS:CODE, SS:DATA, DS:DATA", "PUBLIC _main", "_main:", "PUSH BP",
                 "MOV BP,SP", "MOV _x,5", "MOV AX,OFFSET _1+0", "PUSH AX", "MOV CL,1",
                 "CALL _puts", "ADD SP,2", "POP BP", "RET", "CODE ENDS", "DATA SEGMENT PUBLIC",
                 "_1 DB 104,105,0", "DATA ENDS", "CODE SEGMENT PUBLIC",
                 "ASSUME CS:CODE, SS:DATA, DS:DATA", "EXTRN _puts:NEAR", "EXTRN __main:NEAR",
                 "CODE ENDS", "END"]
        out = [l for l in translate_module(masm).splitlines() if not l.startswith("%line")]
        expected = ["bits 16", "cpu 8086", "section CODE align=16"]
        expected += [f"extern $__{n}" for n in "eq ne le lt ge gt ule ult uge ugt lneg switch".split()]
        expected += [" dw 0", "section DATA align=16", " dw 0", "global $_x", "$_x:",
                     " times 1 dw 0", "section CODE align=16", "global $_main", "$_main:",
                     " push bp", " mov bp,sp", " mov word [$_x],5", " mov ax,$_1", " push ax",
                     " mov cl,1", " call $_puts", " add sp,2", " pop bp", " ret",
                     "section DATA align=16", "$_1:", " db 104,105,0", "section CODE align=16",
                     "extern $_puts", "extern $__main"]
        self.assertEqual(out, expected)

    def data_lines(self, lines):
        text = translate_module(["DATA SEGMENT PUBLIC"] + lines + ["DATA ENDS", "END"])
        return [l.strip() for l in text.splitlines()
                if not l.startswith(("%line", "bits", "cpu", "section"))]

    def test_data_definitions(self):
        cases = [
            (["PUBLIC _a", "_a DW 1,2", " DW 3 DUP(0)"], ["global $_a", "$_a:", "dw 1,2", "times 3 dw 0"]),
            (["_s DB 97,98,99,0", " DB 6 DUP(0)"], ["$_s:", "db 97,98,99,0", "times 6 db 0"]),
            (["_p DW $+2", " DB 97,0"], ["$_p:", "dw $+2", "db 97,0"]),
            (["_n DW -32768,65535,-1"], ["$_n:", "dw -32768,65535,-1"]),
            (["_z DW 0 DUP(0)"], ["$_z:"]),
            (["_m DB 'it''s',13,10,\"a;b\""], ["$_m:", "db 105,116,39,115,13,10,97,59,98"]),
            (["_q DW 'ab',?", " DB 2 DUP(?)"], ["$_q:", "dw 24930,0", "times 2 db 0"]),
            (["N EQU 4", "_t DW N DUP(7),N*2"], ["$_t:", "times 4 dw 7", "dw 8"]),
            (["_h DB 0FFh,10b,17o,9d"], ["$_h:", "db 255,2,15,9"]),
            (["EXTRN _e:WORD, _d:BYTE", "_r DW _e"], ["extern $_e", "extern $_d", "$_r:", "dw $_e"]),
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                self.assertEqual(self.data_lines(lines), expected)

    def test_segment_alignment(self):
        for attrs, align in (("PUBLIC", 16), ("BYTE PUBLIC", 1), ("WORD PUBLIC 'DATA'", 2)):
            with self.subTest(attrs=attrs):
                out = translate_module([f"DATA SEGMENT {attrs}", "DATA ENDS", "END"])
                self.assertIn(f"section DATA align={align}", out)

    def compact_lines(self, lines):
        """The NASM lines of a compact module (mivo-dos's own) with the given lines in its
        data segment, after mivo's leading dw 0 lines."""
        masm = ["CODE SEGMENT PUBLIC", "dw 0", "CODE ENDS", "DATA SEGMENT PUBLIC", "dw 0"]
        masm += lines + ["DATA ENDS", "END"]
        text = masm2nasm.translate_text("T.ASM", "\r\n".join(masm) + "\r\n", compact=True)
        return [l.strip() for l in text.splitlines() if not l.startswith(("%line", "bits", "cpu"))]

    def test_compact_layout(self):
        # A named definition of zeros that nothing continues goes into BSS (no bytes in the
        # file); one that an unnamed line continues, or that a label names too, stays; the
        # leading dw 0 of each segment goes; code is byte-aligned, data word-aligned.
        bss = "section BSS nobits alloc write align=2"
        data = "section DATA align=2"
        cases = [
            (["PUBLIC _a", "_a DW 10 DUP(0)"],
             ["global $_a", bss, "alignb 2", "$_a:", "resb 20", data]),
            (["_b DB 100 DUP(0)", "_c DB 3 DUP(?),0,?"],
             [bss, "$_b:", "resb 100", data, bss, "$_c:", "resb 5", data]),
            (["_x DW 0", "_y DW 5"], [bss, "alignb 2", "$_x:", "resb 2", data, "$_y:", "dw 5"]),
            (["_s DW 0", " DB 97,0"], ["$_s:", "dw 0", "db 97,0"]),
            (["_i DB 1", " DB 9 DUP(0)"], ["$_i:", "db 1", "times 9 db 0"]),
            (["_d DB 2 DUP(1,0)"], ["$_d:", "times 2 db 1,0"]),
            (["here:", "_l DB 4 DUP(0)"], ["$here:", "$_l:", "times 4 db 0"]),
            (["_e DB 0 ; the last", "; a comment", "_f DB 'a'"],
             [bss, "$_e:", "resb 1", data, "$_f:", "db 97"]),
            ([" DW 0", "_g DB 0"], ["dw 0", bss, "$_g:", "resb 1", data]),
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                self.assertEqual(self.compact_lines(lines),
                                 ["section CODE align=1", data] + expected)

    def test_compact_keeps_explicit_alignment(self):
        text = masm2nasm.translate_text("T.ASM", "DATA SEGMENT PARA PUBLIC\r\n_z DB 0\r\n"
                                        "DATA ENDS\r\nEND\r\n", compact=True)
        self.assertEqual([l for l in text.splitlines() if l.startswith("section")],
                         ["section DATA align=16", "section BSS nobits alloc write align=2",
                          "section DATA align=16"])

    def test_listing_comments_are_dropped(self):
        self.assertEqual(nasm_of_lines([";int x; /* MOV AX,1 */", " MOV AX,1 ; it's a comment",
                                        "; [brackets] 'quote"]), ["mov ax,1"])

    def test_assume_of_the_small_model(self):
        out = translate_module(["CODE SEGMENT PUBLIC", "ASSUME CS:CODE,DS:DATA",
                                "ASSUME ES:NOTHING, SS:DATA", "ASSUME ES:DATA", "CODE ENDS", "END"])
        self.assertEqual([l for l in out.splitlines() if not l.startswith("%line")],
                         ["bits 16", "cpu 8086", "section CODE align=16"])

    def test_end_with_entry(self):
        out = translate_module(["CODE SEGMENT PUBLIC", "start:", "RET", "CODE ENDS", "END start"])
        self.assertIn("section ENTRY align=1\nglobal __mivo_entry\n__mivo_entry:\n jmp near $start",
                      out)

    def test_extrn_of_a_name_defined_here_names_the_definition(self):
        out = translate_module(["CODE SEGMENT PUBLIC", "PUBLIC _t", "_t:", "CALL _t", "RET",
                                "EXTRN _t:NEAR", "CODE ENDS", "END"])
        self.assertNotIn("extern", out)
        self.assertIn("call $_t", out)


class RuntimeForms(unittest.TestCase):
    """Instructions that the run-time library and #asm blocks use."""

    def test_instructions(self):
        cases = [
            ("MOV CX,CS:[BX]", "mov cx,[cs:bx]"),
            ("CMP AX,CS:2[BX]", "cmp ax,[cs:bx+2]"),
            ("MOV AX,CS:cmptab[SI]", "mov ax,word [cs:si+$cmptab]"),
            # A variable of the code segment is read through CS without being told.
            ("MOV AX,cmptab[SI]", "mov ax,word [cs:si+$cmptab]"),
            ("INC cmptab", "inc word [cs:$cmptab]"),
            ("JMP cmptab", "jmp word [cs:$cmptab]"),
            ("MOV AX,ES:cmptab", "mov ax,word [es:$cmptab]"),
            ("LEA BX,cmptab", "lea bx,[$cmptab]"),
            ("MOV AX,OFFSET cmptab", "mov ax,$cmptab"),
            ("LEA AX,-1[SI]", "lea ax,[si-1]"),
            ("MOV BYTE PTR -1[SI],0", "mov byte [si-1],0"),
            ("CMP WORD PTR [SI],0", "cmp word [si],0"),
            ("MOV AX,[BX+SI+4]", "mov ax,[bx+si+4]"),
            ("MOV AL,[BP][DI]", "mov al,[bp+di]"),
            ("MOV DS,[BX]", "mov ds,[bx]"),
            ("MOV ES,DX", "mov es,dx"),
            ("REP MOVSB", "rep movsb"),
            ("LODSB", "lodsb"),
            ("INT 21H", "int 33"),
            ("MOV AX,4C00H", "mov ax,19456"),
            ("MOV CX,0FFFEH", "mov cx,65534"),
            ("MOV AL,'A'", "mov al,65"),
            ("MOV AX,K*2+1", "mov ax,25"),
            ("JMP CX", "jmp cx"),
            ("CALL WORD PTR [BX]", "call word [bx]"),
            ("JMP SHORT _5", "jmp short $_5"),
            ("JCXZ _5", "jcxz $_5"),
            ("LOOP _5", "loop $_5"),
            ("JB _5", "jb short $_5"),
            ("MOV _x,OFFSET _c", "mov word [$_x],$_c"),
            ("MOV AX,_x[BX]", "mov ax,word [bx+$_x]"),
            ("INC _x", "inc word [$_x]"),
            ("DEC BYTE PTR _x", "dec byte [$_x]"),
            ("SHL _x,1", "shl word [$_x],1"),
            ("MOV AX,SS", "mov ax,ss"),
            ("TEST AL,80H", "test al,128"),
            ("IN AL,DX", "in al,dx"),
            ("CLI", "cli"),
        ]
        for masm, expected in cases:
            with self.subTest(masm=masm):
                self.assertEqual(nasm_of_lines([masm]), [expected])

    def test_data_segment_paragraph(self):
        self.assertEqual(nasm_of_lines(["MOV DX,DATA"]),
                         ["mov dx,cs", "pushf", "add dx,__mivo_dseg", "popf"])
        self.assertIn("extern __mivo_dseg", translate_module(PROLOGUE + ["MOV DX,DATA"] + EPILOGUE))


class Errors(unittest.TestCase):
    """What the translator does not know stops it with the file and line."""

    def test_errors_name_file_and_line(self):
        cases = [
            ("MOVZX AX,BL", "unknown instruction"),
            (".MODEL SMALL", "unknown instruction or directive"),
            ("MOV [BX],5", "operand size is unknown"),
            ("INC [BX]", "operand size is unknown"),
            ("JMP FAR PTR _5", "FAR PTR"),
            ("MOV AX,_nothere", "undefined symbol '_nothere'"),
            ("MOV AX,_f", "code label _f used as data"),
            ("PUSH _c", "PUSH of a byte"),
            ("MOV AL,_x", "operand sizes do not match"),
            ("MOV AX,_x+_c", "two variables"),
            ("MOV AX,LENGTH _x", "LENGTH is not supported"),
            ("JE NEAR PTR _5", "no near form"),
            ("MOV AX,[AX]", "cannot address memory"),
            ("MOV AX,[BX+BP]", "bad base/index registers"),
            ("MOV AX,3 DUP(0)", "DUP"),
            ("ADD AX,DATA", "segment name DATA"),
            ("DB 300", "does not fit in a byte"),
            ("MOV AL,256", "value 256 does not fit in a byte"),
            ("CMP CL,'ab'", "does not fit in a byte"),
            ("MOV AX,65536", "value 65536 does not fit in a word"),
            ("MOV _x,-32769", "does not fit in a word"),
            ("IF 1", "unknown instruction or directive"),
            ("ASSUME DS:CODE", "ASSUME DS:CODE is not supported"),
            ("ASSUME CS:CODE, DS:NOTHING", "is not supported"),
        ]
        for line, message in cases:
            with self.subTest(line=line):
                with self.assertRaises(masm2nasm.TranslateError) as ctx:
                    translate_module(PROLOGUE + [line] + EPILOGUE, name="E.ASM")
                text = str(ctx.exception)
                self.assertTrue(text.startswith(f"E.ASM:{len(PROLOGUE) + 1}: error: "), text)
                self.assertIn(message, text)

    def test_module_errors(self):
        cases = [
            (["STACK SEGMENT STACK", "STACK ENDS", "END"], "E.ASM:1: error: segment STACK"),
            (["CODE SEGMENT PUBLIC", "RET", "CODE ENDS"], "E.ASM: error: no END line"),
            (["RET", "END"], "E.ASM:1: error: no segment is open"),
            (["DATA SEGMENT PUBLIC", "MOV AX,1", "DATA ENDS", "END"],
             "E.ASM:2: error: instruction outside the code segment"),
            (["CODE SEGMENT PUBLIC", "_a:", "_a:", "CODE ENDS", "END"], "E.ASM:3: error: '_a' is defined twice"),
            (["DATA SEGMENT PUBLIC", "EXTRN _v:BYTE", "_v DW 0", "DATA ENDS", "END"],
             "E.ASM:3: error: '_v' is EXTRN BYTE but defined as WORD"),
            (["CODE SEGMENT PUBLIC", "PUBLIC _u", "CODE ENDS", "END"], "E.ASM:2: error: PUBLIC _u"),
            (["CODE SEGMENT PUBLIC", "CODE ENDS", "END _none"], "E.ASM:3: error: END _none"),
        ]
        for lines, message in cases:
            with self.subTest(lines=lines):
                with self.assertRaises(masm2nasm.TranslateError) as ctx:
                    translate_module(lines, name="E.ASM")
                self.assertTrue(str(ctx.exception).startswith(message), str(ctx.exception))

    def test_damaged_lines_give_errors_not_crashes(self):
        # Lines of the run-time library with a character deleted, inserted or replaced:
        # each translates or stops with a TranslateError, never with another exception.
        import random
        with open(os.path.join(ROOT, "doslib", "runtime", "mivort.asm")) as f:
            lines = f.read().split("\n")
        rnd = random.Random(5)
        alphabet = " ,:;[]+-*/()'\"$?ABX0129_DUPOFFSETPTRBYTEWORD"
        for _ in range(400):
            damaged = list(lines)
            i = rnd.randrange(len(damaged))
            chars = list(damaged[i])
            pos = rnd.randrange(len(chars) + 1)
            what = rnd.randrange(3)
            if what == 0 and chars:
                del chars[min(pos, len(chars) - 1)]
            elif what == 1:
                chars.insert(pos, rnd.choice(alphabet))
            elif chars:
                chars[min(pos, len(chars) - 1)] = rnd.choice(alphabet)
            damaged[i] = "".join(chars)
            try:
                masm2nasm.translate_text("D.ASM", "\n".join(damaged))
            except masm2nasm.TranslateError as err:
                self.assertTrue(str(err).startswith("D.ASM"), str(err))

    def test_command_line_error_status(self):
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "BAD.ASM")
            with open(src, "w") as f:
                f.write("CODE SEGMENT PUBLIC\r\nFROB AX\r\nCODE ENDS\r\nEND\r\n")
            proc = subprocess.run([sys.executable, os.path.join(ROOT, "mivodos", "masm2nasm.py"), src],
                                  stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            self.assertEqual(proc.returncode, 1)
            self.assertEqual(proc.stdout, b"")
            self.assertEqual(proc.stderr.decode(), f"{src}:2: error: unknown instruction or directive 'FROB'\n")


@unittest.skipIf(shutil.which("nasm") is None, "nasm is not installed")
class Encodings(unittest.TestCase):
    """The byte lengths that the templates count on, as nasm assembles the translation."""

    def assemble(self, code_lines):
        text = translate_module(["CODE SEGMENT PUBLIC"] + code_lines + ["CODE ENDS", "END"])
        with tempfile.TemporaryDirectory() as d:
            src = os.path.join(d, "t.nasm")
            with open(src, "w") as f:
                f.write(text)
            subprocess.run(["nasm", "-f", "bin", "-o", os.path.join(d, "t.bin"), src], check=True)
            with open(os.path.join(d, "t.bin"), "rb") as f:
                return f.read()

    def test_skip_over_the_near_jump_is_exact(self):
        # OR AX,AX / JE $+5 / JMP NEAR PTR _9 / NOP / _9: the JE lands right after the JMP.
        code = self.assemble(["OR AX,AX", "JE $+5", "JMP NEAR PTR _9", "NOP", "_9:", "NOP"])
        self.assertEqual(code[2:4], b"\x74\x03")  # a 2-byte short jump 3 bytes ahead
        self.assertEqual(code[4:7], b"\xe9\x01\x00")  # a 3-byte near jump over the NOP
        self.assertEqual(len(code), 9)

    def test_near_jump_stays_near_when_the_target_is_close(self):
        code = self.assemble(["JMP NEAR PTR _9", "_9:", "NOP"])
        self.assertEqual(code, b"\xe9\x00\x00\x90")

    def test_switch_table_words(self):
        code = self.assemble(["_1:", "NOP", " DW _1", " DW -1", " DW 0"])
        self.assertEqual(code, b"\x90\x00\x00\xff\xff\x00\x00")


def main():
    global EXPANSIONS
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--expansions", required=True,
                        help="the pcode_expansions program built with mivo")
    args, rest = parser.parse_known_args()
    EXPANSIONS = os.path.abspath(args.expansions)
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()

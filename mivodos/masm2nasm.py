#!/usr/bin/env python3
"""Translate the MASM text that mivo writes (and the run-time library uses) into NASM.

The input is one small-model module: a CODE and a DATA segment, PUBLIC and EXTRN lines,
DB/DW data and 8086 instructions. The output assembles with `nasm -f elf32` into an object
whose sections CODE and DATA mivo-dos's linker script (ld/mivo-dos.ld) lays out as a .COM program.

Only forms whose MASM meaning is known are translated; anything else stops the translation
with "FILE:LINE: error: ..." so that no silently different program comes out. The rules that
matter most:

- A name defined by DW/DB (or declared EXTRN name:WORD/BYTE) is a variable: used as an
  operand it is a memory operand of that size (MOV AX,_x loads the word at _x), unless
  OFFSET is put before it. A name defined as "name:" or EXTRN name:NEAR is a code label.
- d[BX], [BX+d], _x[BX] and seg:[...] are memory operands; BYTE PTR / WORD PTR give the size.
  A variable of the code segment (DW/DB there, or EXTRN inside it) is read through CS, as
  ASSUME CS:CODE makes MASM do; any other ASSUME is refused.
- A constant that does not fit its register or memory word is an error; stored into a byte
  variable (MOV _c,300) it gives its low byte, as a store of AL does.
- CALL/JMP of a variable call or jump through that word (MASM's indirect form).
- Conditional jumps are 2-byte short jumps (there is no other form on the 8086); JMP NEAR PTR
  is the 3-byte jump, so "OR AX,AX / JE $+5 / JMP NEAR PTR _n" keeps its $+5 exact.
- MOV reg,DATA (the paragraph of the data segment) becomes CS plus the paragraph distance of
  the data segment, which the linker script provides as __mivo_dseg. For a .EXE program
  (relocatable=True) it becomes MOV reg,__mivo_dseg instead, and the offset of that word goes
  into section RELOCS, from which mivo-dos writes the MZ relocation table.
- END name marks name as the program entry: a 3-byte jump to it is put in section ENTRY,
  which the linker script places first, at offset 100h of the .COM image.

A module that mivo-dos itself made (compact=True: mivo's output, the C library, the run-time
library) is laid out tighter than MASM would: its segments are not aligned on a paragraph
(CODE on a byte, DATA on a word), the "dw 0" that leads each of its segments goes (in the
layouts of the linker scripts no code lies at offset 0, and the script keeps the data word at
offset 0 free), and a named DB/DW definition of the data segment whose values are all zero,
and which no unnamed definition continues, goes into section BSS: no bytes in the file, laid
after all DATA by the linker script, cleared by the start-up. Hand-written modules keep MASM's
layout.

Every symbol is written with NASM's "$" prefix so that no name can clash with an assembler
keyword, and every source line is preceded by a %line directive so that NASM's own messages
name the MASM file and line.
"""

import os
import re
import sys

REG16 = ("ax", "cx", "dx", "bx", "sp", "bp", "si", "di")
REG8 = ("al", "cl", "dl", "bl", "ah", "ch", "dh", "bh")
SEGREG = ("es", "cs", "ss", "ds")
BASE_INDEX = ("bx", "bp", "si", "di")

# The 8086 instruction set (mnemonics as MASM writes them; NASM uses the same names).
PLAIN = set("""aaa aad aam aas adc add and cbw clc cld cli cmc cmp cmpsb cmpsw cwd daa das dec div
hlt idiv imul in inc int into iret lahf lds lea les lodsb lodsw mov movsb movsw mul neg nop not or
out pop popf push pushf rcl rcr ret retn retf rol ror sahf sal sar sbb scasb scasw shl shr stc std
sti stosb stosw sub test wait xchg xlat xor""".split())
JUMPS_SHORT = set("""ja jae jb jbe jc jcxz je jg jge jl jle jna jnae jnb jnbe jnc jne jng jnge jnl
jnle jno jnp jns jnz jo jp jpe jpo js jz loop loope loopne loopnz loopz""".split())
PREFIXES = ("rep", "repe", "repz", "repne", "repnz", "lock")
# Instructions whose memory operand needs a size when no register operand gives one.
SIZED_ALONE = set("""inc dec neg not mul imul div idiv push pop""".split())
SIZED_WITH_IMM = set("""mov add adc sub sbb and or xor cmp test""".split())
SHIFTS = set("""rcl rcr rol ror sal sar shl shr""".split())

# A MASM name as this translator accepts it.
NAME = r"[A-Za-z_@?][A-Za-z0-9_@?$]*"

KNOWN_SEGMENTS = ("CODE", "DATA")
SEGMENT_ALIGN = {"BYTE": 1, "WORD": 2, "PARA": 16}
KIND_SIZE = {"BYTE": 1, "WORD": 2}


class TranslateError(Exception):
    pass


# Lexical level

TOKEN_RE = re.compile(
    r"""\s*(?:
      (?P<str>'(?:[^']|'')*'|"(?:[^"]|"")*")
    | (?P<num>[0-9][0-9A-Za-z]*)
    | (?P<id>[A-Za-z_@?$.][A-Za-z0-9_@?$]*)
    | (?P<op>[-+*/()\[\]:,])
    )""",
    re.X,
)


def parse_number(text):
    """A MASM number: decimal by default, suffix H hex, B binary, O/Q octal, D decimal."""
    t = text.lower()
    try:
        if t.endswith("h"):
            return int(t[:-1], 16)
        if t.endswith("b") and re.fullmatch(r"[01]+b", t):
            return int(t[:-1], 2)
        if t.endswith("o") or t.endswith("q"):
            return int(t[:-1], 8)
        if t.endswith("d") and re.fullmatch(r"[0-9]+d", t):
            return int(t[:-1], 10)
        return int(t, 10)
    except ValueError:
        raise TranslateError(f"bad number '{text}'")


def string_bytes(tok):
    quote = tok[0]
    return [ord(c) & 0xFF for c in tok[1:-1].replace(quote * 2, quote)]


def tokenize(text):
    tokens = []
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN_RE.match(text, pos)
        if not m or m.end() == pos:
            raise TranslateError(f"unexpected character '{text[pos:].strip()[:1]}'")
        pos = m.end()
        if m.group("str") is not None:
            tokens.append(("str", m.group("str")))
        elif m.group("num") is not None:
            tokens.append(("num", parse_number(m.group("num"))))
        elif m.group("id") is not None:
            tokens.append(("id", m.group("id")))
        else:
            tokens.append(("op", m.group("op")))
    return tokens


def split_comment(line):
    """Split a source line at the first ';' that is not inside quotes."""
    quote = None
    for i, c in enumerate(line):
        if quote:
            if c == quote:
                quote = None
        elif c in "'\"":
            quote = c
        elif c == ";":
            return line[:i], line[i:]
    return line, ""


def split_commas(tokens):
    """Split a token list at top-level commas (not inside brackets or parentheses)."""
    parts, cur, depth = [], [], 0
    for tok in tokens:
        if tok == ("op", ",") and depth == 0:
            parts.append(cur)
            cur = []
            continue
        if tok in (("op", "["), ("op", "(")):
            depth += 1
        elif tok in (("op", "]"), ("op", ")")):
            depth -= 1
        cur.append(tok)
    parts.append(cur)
    return parts


def is_register(low):
    """Whether a lower-case word names a general or segment register."""
    return low in REG16 or low in REG8 or low in SEGREG


def check_fits(value, size):
    """A constant must fit the byte (size 1) or word it goes into, signed or unsigned."""
    low, high = (-128, 255) if size == 1 else (-32768, 65535)
    if not low <= value <= high:
        raise TranslateError(f"value {value} does not fit in a {'byte' if size == 1 else 'word'}")


def upper(tok):
    return tok[1].upper() if tok is not None and tok[0] == "id" else None


# Expressions: a linear sum of registers, symbols and a constant


class Expr:
    def __init__(self):
        self.const = 0
        self.syms = []  # (sign, name, via_offset)
        self.regs = []  # base and index registers
        self.bracket = False
        self.here = 0  # coefficient of $
        self.plain_reg = None  # a lone register operand

    def is_number(self):
        return not self.syms and not self.regs and not self.here and not self.plain_reg


class ExprParser:
    """expr := term (('+' | '-' | <nothing before '['>) term)*;
    term := unary (('*' | '/') unary)*; unary := '-' unary | '+' unary | OFFSET unary | primary;
    primary := number | 'c' | name | '$' | '(' expr ')' | '[' expr ']'.
    A bracket group right after a term is added to it: 5[BX], _x[BX], [BX][SI], -1[SI]."""

    def __init__(self, tokens, symbols):
        self.toks = tokens
        self.i = 0
        self.symbols = symbols

    def peek(self):
        return self.toks[self.i] if self.i < len(self.toks) else None

    def take(self):
        tok = self.peek()
        self.i += 1
        return tok

    def parse(self):
        e = self.expr(in_bracket=False)
        if self.peek() is not None:
            raise TranslateError(f"unexpected '{self.peek()[1]}' in operand")
        return e

    def expr(self, in_bracket):
        e = self.term(in_bracket)
        while True:
            tok = self.peek()
            if tok in (("op", "+"), ("op", "-")):
                self.take()
                r = self.term(in_bracket)
                add_expr(e, r, 1 if tok[1] == "+" else -1)
            elif tok == ("op", "["):
                r = self.term(in_bracket)
                add_expr(e, r, 1)
            else:
                return e

    def term(self, in_bracket):
        e = self.unary(in_bracket)
        while self.peek() in (("op", "*"), ("op", "/")):
            op = self.take()[1]
            r = self.unary(in_bracket)
            if not r.is_number() or not e.is_number():
                raise TranslateError("'*' and '/' take numbers only")
            if op == "*":
                e.const *= r.const
            else:
                if r.const == 0:
                    raise TranslateError("division by zero")
                e.const = int(e.const / r.const)
        return e

    def unary(self, in_bracket):
        tok = self.peek()
        if tok == ("op", "-"):
            self.take()
            e = Expr()
            add_expr(e, self.unary(in_bracket), -1)
            return e
        if tok == ("op", "+"):
            self.take()
            return self.unary(in_bracket)
        if upper(tok) == "OFFSET":
            self.take()
            e = self.unary(in_bracket)
            if e.regs or e.bracket or e.plain_reg:
                raise TranslateError("OFFSET of a register operand")
            e.syms = [(s, n, True) for s, n, _ in e.syms]
            return e
        return self.primary(in_bracket)

    def primary(self, in_bracket):
        tok = self.take()
        e = Expr()
        if tok is None:
            raise TranslateError("operand expected")
        kind, val = tok
        if kind == "num":
            e.const = val
        elif kind == "str":
            data = string_bytes(val)
            if not 1 <= len(data) <= 2:
                raise TranslateError(f"character constant {val} must hold 1 or 2 characters")
            e.const = data[0] if len(data) == 1 else data[0] * 256 + data[1]
        elif val == "(":
            e = self.expr(in_bracket)
            if self.take() != ("op", ")"):
                raise TranslateError("missing ')'")
        elif val == "[":
            e = self.expr(in_bracket=True)
            if self.take() != ("op", "]"):
                raise TranslateError("missing ']'")
            e.bracket = True
        elif kind == "id":
            low = val.lower()
            if val == "$":
                e.here = 1
            elif low in BASE_INDEX and in_bracket:
                e.regs.append(low)
            elif is_register(low):
                if in_bracket:
                    raise TranslateError(f"register {val} cannot address memory")
                e.plain_reg = low
            elif val.upper() in MASM_OPERATORS:
                raise TranslateError(f"operator {val} is not supported")
            else:
                sym = self.symbols.get(val)
                if sym is not None and sym.kind == "EQU":
                    e.const = sym.value
                else:
                    e.syms.append((1, val, False))
        else:
            raise TranslateError(f"unexpected '{val}' in operand")
        return e


MASM_OPERATORS = {"PTR", "SHORT", "NEAR", "FAR", "BYTE", "WORD", "DWORD", "SEG", "LENGTH", "SIZE",
                  "TYPE", "HIGH", "LOW", "MOD", "SHL", "SHR", "AND", "OR", "NOT", "XOR", "THIS",
                  "DUP", "EQ", "NE", "LT", "LE", "GT", "GE", "MASK", "WIDTH", "OFFSET"}


def add_expr(e, r, sign):
    if r.plain_reg or e.plain_reg:
        raise TranslateError("a register cannot be part of an expression")
    if sign < 0 and (r.regs or r.bracket):
        raise TranslateError("a memory operand cannot be subtracted")
    e.const += sign * r.const
    e.syms += [(sign * s, n, o) for s, n, o in r.syms]
    e.regs += r.regs
    e.bracket = e.bracket or r.bracket
    e.here += sign * r.here


# Symbols


class Symbol:
    def __init__(self, name, kind, value=0):
        self.name = name
        self.kind = kind  # BYTE, WORD (variables), NEAR (code label), EQU (constant), SEGMENT
        self.value = value
        self.extern = False
        self.defined = False
        self.segment = None  # CODE or DATA: where it is defined or declared EXTRN


def nasm_name(name):
    return "$" + name


def check_name(name):
    if not re.fullmatch(NAME, name):
        raise TranslateError(f"bad name '{name}'")
    if is_register(name.lower()):
        raise TranslateError(f"'{name}' is a register")


# Translation of one module


DATA_DIRECTIVES = {"DB": 1, "DW": 2}


class Translator:
    def __init__(self, filename, lines, relocatable=False, compact=False):
        self.filename = filename
        self.lines = lines
        self.relocatable = relocatable
        self.compact = compact
        self.bss = {}  # compact: line number -> bytes of a definition that goes into BSS
        self.dropped = set()  # compact: the line numbers of the leading "dw 0" lines
        self.fixups = 0  # the MOV reg,DATA words of a relocatable module
        self.symbols = {"DATA": Symbol("DATA", "SEGMENT"), "CODE": Symbol("CODE", "SEGMENT")}
        self.out = []
        self.segment = None
        self.collect_segment = None  # the segment open at the line pass 1 is reading
        self.uses_dseg = False

    # Pass 1: collect what every name is.

    def define(self, name, kind, value=0):
        check_name(name)
        sym = self.symbols.get(name)
        if sym is not None and (sym.defined or sym.kind == "SEGMENT"):
            raise TranslateError(f"'{name}' is defined twice")
        if sym is None:
            sym = Symbol(name, kind, value)
            self.symbols[name] = sym
        elif sym.extern:
            # An EXTRN of a name this module defines (a function written in an #asm block and
            # called from C) names the definition; its kind must agree with it.
            if sym.kind != kind:
                raise TranslateError(f"'{name}' is EXTRN {sym.kind} but defined as {kind}")
            sym.extern = False
        sym.kind, sym.value, sym.defined = kind, value, True
        sym.segment = self.collect_segment

    def declare_extern(self, name, kind):
        check_name(name)
        sym = self.symbols.get(name)
        if sym is not None:
            if sym.kind == "SEGMENT":
                raise TranslateError(f"'{name}' is a segment")
            if sym.kind != kind:
                raise TranslateError(f"'{name}' is EXTRN {kind} but is {sym.kind}")
            return
        sym = Symbol(name, kind)
        sym.extern = True
        sym.segment = self.collect_segment
        self.symbols[name] = sym

    def each_line(self, handle):
        """Runs handle(number, line) on the lines up to the first for which it returns True
        (the END line); an error is given the file name and line number. True when a line
        ended the run."""
        for number, line in enumerate(self.lines, 1):
            try:
                if handle(number, line):
                    return True
            except TranslateError as err:
                raise TranslateError(f"{self.filename}:{number}: error: {err}")
        return False

    def collect(self):
        self.each_line(lambda number, line: self.collect_line(line))

    def collect_line(self, line):
        """Record what a line defines or declares; True at END."""
        named = parse_named(line)
        if named is not None:
            name, directive, rest = named
            if directive == "SEGMENT":
                self.collect_segment = name.upper()
            elif directive == "ENDS":
                self.collect_segment = None
            elif directive in DATA_DIRECTIVES:
                self.define(name, "BYTE" if directive == "DB" else "WORD")
            elif directive in ("EQU", "="):
                e = ExprParser(tokenize(rest), self.symbols).parse()
                if not e.is_number():
                    raise TranslateError("EQU takes a number")
                self.define(name, "EQU", e.const)
            elif directive == "PROC":
                kind = rest.strip().upper()
                if kind not in ("", "NEAR"):
                    raise TranslateError(f"PROC {rest.strip()} is not supported")
                self.define(name, "NEAR")
            return False
        stmt = parse_statement(line)
        if stmt is None:
            return False
        label, word, rest = stmt
        if label is not None:
            self.define(label, "NEAR")
        key = word.upper() if word else None
        if key == "END":
            return True
        if key == "EXTRN":
            for part in split_commas(tokenize(rest)):
                if len(part) != 3 or part[0][0] != "id" or part[1] != ("op", ":"):
                    raise TranslateError("EXTRN needs name:kind")
                kind = upper(part[2])
                if kind not in ("BYTE", "WORD", "NEAR"):
                    raise TranslateError(f"EXTRN kind {part[2][1]} is not supported")
                self.declare_extern(part[0][1], kind)
        return False

    # Between the passes, for a compact module: what goes into BSS, what is dropped.

    def place_line(self, number, line):
        """Notes where a line of a compact module goes; True at END."""
        if number == 1:
            self.place_segment = None
            self.place_seen = set()  # the segments whose first content line has been seen
            self.place_last = None  # (number, size) of a zero definition not yet placed
            self.place_label = False  # the last content line was a label alone
        code, _ = split_comment(line)
        if not code.strip():
            return False
        named = parse_named(line)
        stmt = None if named is not None else parse_statement(line)
        word = stmt[1].upper() if stmt is not None and stmt[1] else None
        if named is not None and named[1] in ("SEGMENT", "ENDS") or word == "END":
            if self.place_last is not None:
                self.bss[self.place_last[0]] = self.place_last[1:]
            self.place_last = None
            self.place_label = False
            if named is not None and named[1] == "SEGMENT":
                self.place_segment = named[0].upper()
            else:
                self.place_segment = None
            return word == "END"
        if named is not None and named[1] in ("EQU", "=", "PROC", "ENDP") or \
                word in ("PUBLIC", "EXTRN", "ASSUME"):
            return False
        content = named is not None or stmt[0] is not None or word is not None
        if not content:
            return False
        # An unnamed definition continues the one before it; anything else ends it.
        continues = named is None and stmt[0] is None and word in DATA_DIRECTIVES
        if self.place_last is not None and not continues:
            self.bss[self.place_last[0]] = self.place_last[1:]
        self.place_last = None
        first = self.place_segment not in self.place_seen
        self.place_seen.add(self.place_segment)
        if first and named is None and stmt[0] is None and word == "DW" and \
                stmt[2].split(";")[0].strip() == "0":
            self.dropped.add(number)
            return False
        if named is not None and named[1] in DATA_DIRECTIVES and \
                self.place_segment == "DATA" and not self.place_label:
            size = self.zero_size(named[1], named[2])
            if size is not None:
                self.place_last = (number, size, named[1])
        self.place_label = named is None and stmt[0] is not None and word is None
        return False

    def zero_size(self, directive, rest):
        """The bytes of a DB/DW definition whose values are all zero (0, ? or n DUP(0)),
        else None."""
        unit = DATA_DIRECTIVES[directive]
        total = 0
        for item in split_commas(tokenize(rest)):
            if not item:
                return None
            dup = [i for i, t in enumerate(item) if upper(t) == "DUP"]
            count = 1
            if dup:
                k = dup[0]
                c = ExprParser(item[:k], self.symbols).parse()
                if not c.is_number() or c.const < 0:
                    return None
                count = c.const
                inner = item[k + 1:]
                if len(inner) < 3 or inner[0] != ("op", "(") or inner[-1] != ("op", ")"):
                    return None
                subs = split_commas(inner[1:-1])
            else:
                subs = [item]
            for sub in subs:
                if not self.is_zero(sub):
                    return None
            total += count * len(subs) * unit
        return total

    def is_zero(self, item):
        if len(item) == 1 and item[0] == ("id", "?"):
            return True
        if len(item) != 1 or item[0][0] != "num":
            return None
        try:
            e = ExprParser(item, self.symbols).parse()
        except TranslateError:
            return False
        return e.is_number() and e.const == 0

    def bss_line(self, line, placed):
        """A zero definition of a compact module, reserved in section BSS."""
        size, directive = placed
        name = parse_named(line)[0]
        self.need_segment()
        self.emit("section BSS nobits alloc write align=2")
        if directive == "DW":
            self.emit("alignb 2")
        self.emit(f"{nasm_name(name)}:")
        if size:
            self.emit(f" resb {size}")
        self.emit(self.section_line)
        return False

    # Pass 2: write NASM.

    def emit(self, text):
        self.out.append(text)

    def translate(self):
        self.collect()
        if self.compact:
            self.each_line(self.place_line)
        line_file = nasm_file_name(self.filename)
        self.emit("bits 16")
        self.emit("cpu 8086")

        def translate_numbered(number, line):
            self.emit(f"%line {number}+0 {line_file}")
            if number in self.dropped:
                return False
            if number in self.bss:
                return self.bss_line(line, self.bss[number])
            return self.translate_line(line)

        if not self.each_line(translate_numbered):
            raise TranslateError(f"{self.filename}: error: no END line")
        if self.segment is not None:
            raise TranslateError(f"{self.filename}: error: segment {self.segment} is not closed")
        if self.uses_dseg:
            self.out.insert(2, "extern __mivo_dseg")
        return "\n".join(self.out) + "\n"

    def translate_line(self, line):
        """Translate one source line; True at END."""
        code, _ = split_comment(line)
        if not code.strip():
            return False
        named = parse_named(line)
        if named is not None:
            name, directive, rest = named
            if directive == "SEGMENT":
                self.open_segment(name, rest)
            elif directive == "ENDS":
                if self.segment != name.upper():
                    raise TranslateError(f"ENDS of {name}, but the open segment is {self.segment}")
                self.segment = None
            elif directive in DATA_DIRECTIVES:
                self.need_segment()
                self.emit(f"{nasm_name(name)}:")
                self.data(directive, rest)
            elif directive in ("EQU", "="):
                pass  # constants are substituted where they are used
            elif directive == "PROC":
                self.need_segment()
                self.emit(f"{nasm_name(name)}:")
            elif directive == "ENDP":
                pass
            return False
        label, word, rest = parse_statement(line)
        if label is not None:
            self.need_segment()
            self.emit(f"{nasm_name(label)}:")
        if word is None:
            return False
        key = word.upper()
        if key == "END":
            return self.end(rest)
        if key == "ASSUME":
            self.assume(rest)
            return False
        if key == "PUBLIC":
            for part in split_commas(tokenize(rest)):
                if len(part) != 1 or part[0][0] != "id":
                    raise TranslateError("PUBLIC needs names")
                name = part[0][1]
                sym = self.symbols.get(name)
                if sym is None or not sym.defined or sym.kind == "EQU":
                    raise TranslateError(f"PUBLIC {name} is not defined in this module")
                self.emit(f"global {nasm_name(name)}")
            return False
        if key == "EXTRN":
            for part in split_commas(tokenize(rest)):
                if self.symbols[part[0][1]].extern:
                    self.emit(f"extern {nasm_name(part[0][1])}")
            return False
        if key in DATA_DIRECTIVES:
            self.need_segment()
            self.data(key, rest)
            return False
        if key == "EVEN":
            self.need_segment()
            self.emit("align 2, db 144" if self.segment == "CODE" else "align 2, db 0")
            return False
        self.need_segment()
        if self.segment != "CODE":
            raise TranslateError("instruction outside the code segment")
        self.emit(" " + self.instruction(word.lower(), rest))
        return False

    def assume(self, rest):
        """The translation reads code-segment variables through CS and data through DS/SS:
        only the ASSUME that says so (and ES on DATA or NOTHING) keeps that meaning."""
        allowed = {"CS": ("CODE",), "DS": ("DATA",), "SS": ("DATA",), "ES": ("DATA", "NOTHING")}
        for part in split_commas(tokenize(rest)):
            pair = [upper(t) for t in part]
            if len(pair) != 3 or part[1] != ("op", ":") or pair[2] not in allowed.get(pair[0], ()):
                raise TranslateError(f"ASSUME {rest.strip()} is not supported "
                                     "(only CS:CODE, SS:DATA, DS:DATA)")

    def need_segment(self):
        if self.segment is None:
            raise TranslateError("no segment is open")

    def open_segment(self, name, rest):
        seg = name.upper()
        if seg not in KNOWN_SEGMENTS:
            raise TranslateError(f"segment {name} is not supported (only CODE and DATA)")
        if self.segment is not None:
            raise TranslateError(f"segment {seg} opened inside {self.segment}")
        self.segment = seg
        self.section_line = f"section {seg} align={self.segment_align(seg, rest)}"
        self.emit(self.section_line)

    def segment_align(self, seg, rest):
        # MASM aligns a segment without an align type on a paragraph; a compact module's
        # code needs no alignment and its data a word's.
        align = (1 if seg == "CODE" else 2) if self.compact else 16
        for word in rest.split():
            w = word.upper()
            if w in SEGMENT_ALIGN:
                align = SEGMENT_ALIGN[w]
            elif w not in ("PUBLIC", "'CODE'", "'DATA'"):
                raise TranslateError(f"segment attribute {word} is not supported")
        return align

    def end(self, rest):
        tokens = tokenize(rest)
        if tokens:
            if len(tokens) != 1 or tokens[0][0] != "id":
                raise TranslateError("END takes one label")
            name = tokens[0][1]
            sym = self.symbols.get(name)
            if sym is None or sym.kind != "NEAR":
                raise TranslateError(f"END {name}: not a code label")
            self.emit("section ENTRY align=1")
            self.emit("global __mivo_entry")
            self.emit("__mivo_entry:")
            self.emit(f" jmp near {nasm_name(name)}")
        if self.segment is not None:
            raise TranslateError(f"END inside segment {self.segment}")
        return True

    # Data lines.

    def data(self, directive, rest):
        size = DATA_DIRECTIVES[directive]
        word = "db" if size == 1 else "dw"
        pending = []

        def flush():
            if pending:
                self.emit(f" {word} " + ",".join(pending))
                pending.clear()

        items = split_commas(tokenize(rest))
        for item in items:
            if not item:
                raise TranslateError(f"empty {directive} item")
            dup = [i for i, t in enumerate(item) if upper(t) == "DUP"]
            if dup:
                k = dup[0]
                count = ExprParser(item[:k], self.symbols).parse()
                if not count.is_number() or count.const < 0:
                    raise TranslateError("DUP count must be a number")
                inner = item[k + 1:]
                if not inner or inner[0] != ("op", "(") or inner[-1] != ("op", ")"):
                    raise TranslateError("DUP needs (values)")
                values = []
                for sub in split_commas(inner[1:-1]):
                    if len(sub) == 1 and sub[0] == ("id", "?"):
                        values.append("0")
                    else:
                        values += self.data_values(sub, size)
                flush()
                if count.const:
                    self.emit(f" times {count.const} {word} " + ",".join(values))
                continue
            if len(item) == 1 and item[0] == ("id", "?"):
                pending.append("0")
                continue
            pending += self.data_values(item, size)
        flush()

    def data_values(self, item, size):
        if len(item) == 1 and item[0][0] == "str":
            data = string_bytes(item[0][1])
            if size == 1:
                return [str(b) for b in data]
            if len(data) > 2:
                raise TranslateError("a DW string holds at most 2 characters")
        e = ExprParser(item, self.symbols).parse()
        if e.regs or e.bracket or e.plain_reg:
            raise TranslateError("a register in a data value")
        text = self.value_text(e, allow_labels=True)
        if e.is_number():
            check_fits(e.const, size)
        elif size == 1:
            raise TranslateError("an address does not fit in a byte")
        return [text]

    def value_text(self, e, allow_labels):
        """An immediate or address expression as NASM text."""
        parts = []
        for sign, name, via_offset in e.syms:
            sym = self.symbols.get(name)
            if sym is None:
                raise TranslateError(f"undefined symbol '{name}'")
            if sym.kind == "SEGMENT":
                raise TranslateError(f"segment name {name} in an expression")
            if sym.kind == "NEAR" and not via_offset and not allow_labels:
                raise TranslateError(f"code label {name} used as data (write OFFSET {name})")
            parts.append(("+" if sign > 0 else "-") + nasm_name(name))
        if e.here:
            parts.append(("+" if e.here > 0 else "-") + "$")
            if abs(e.here) != 1:
                raise TranslateError("only $ itself may be used")
        if e.const or not parts:
            parts.append(f"{e.const:+d}")
        text = "".join(parts)
        return text[1:] if text.startswith("+") else text

    # Instructions.

    def operand(self, tokens):
        """Classify one operand as a register, segment register, immediate, memory operand or
        the name of the data segment."""
        op = Operand()
        toks = list(tokens)
        while len(toks) >= 2 and upper(toks[1]) == "PTR":
            word = upper(toks[0])
            if word in KIND_SIZE:
                op.size = KIND_SIZE[word]
            elif word == "NEAR":
                op.distance = "near"
            elif word == "FAR":
                raise TranslateError("FAR PTR is not supported in the small model")
            else:
                raise TranslateError(f"{toks[0][1]} PTR is not supported")
            toks = toks[2:]
        if toks and upper(toks[0]) == "SHORT":
            op.distance = "short"
            toks = toks[1:]
        seg = None
        if (len(toks) >= 2 and toks[0][0] == "id" and toks[0][1].lower() in SEGREG
                and toks[1] == ("op", ":")):
            seg = toks[0][1].lower()
            toks = toks[2:]
        if not toks:
            raise TranslateError("operand expected")
        e = ExprParser(toks, self.symbols).parse()
        op.expr = e
        if e.plain_reg:
            if op.size or seg or op.distance:
                raise TranslateError("PTR, SHORT or a segment prefix on a register")
            op.kind = "sreg" if e.plain_reg in SEGREG else "reg"
            op.text = e.plain_reg
            if op.kind == "reg":
                op.size = 2 if e.plain_reg in REG16 else 1
            return op
        for s, n, o in e.syms:
            sym = self.symbols.get(n)
            if sym is None:
                raise TranslateError(f"undefined symbol '{n}'")
            if sym.kind == "SEGMENT":
                if n != "DATA" or len(e.syms) != 1 or e.const or e.here or seg or e.regs \
                        or e.bracket or o or op.size or op.distance:
                    raise TranslateError(f"segment name {n} as an operand")
                op.kind = "segment"
                return op
        variables = [(s, n) for s, n, o in e.syms if not o and self.symbols[n].kind in KIND_SIZE]
        if any(s != 1 for s, n in variables):
            raise TranslateError("a variable cannot be subtracted")
        if len(variables) > 1:
            raise TranslateError("two variables in one memory operand")
        if e.regs or e.bracket or variables or seg:
            if op.size is None and variables:
                op.size = KIND_SIZE[self.symbols[variables[0][1]].kind]
            op.kind = "mem"
            op.text = op.address = self.memory_text(e, seg)
            # ASSUME CS:CODE, DS:DATA: a variable of the code segment is read through CS.
            if seg is None and variables and self.symbols[variables[0][1]].segment == "CODE":
                op.text = self.memory_text(e, "cs")
            return op
        if op.size is not None:
            raise TranslateError("BYTE PTR or WORD PTR on an immediate value")
        op.kind = "imm"
        return op

    def memory_text(self, e, seg):
        regs = e.regs
        if len(regs) > 2 or len(set(regs)) != len(regs):
            raise TranslateError("bad base/index registers")
        if len(regs) == 2 and not ({"bx", "bp"} & set(regs) and {"si", "di"} & set(regs)):
            raise TranslateError("bad base/index registers")
        text = "+".join(regs)
        if e.syms or e.here or e.const or not regs:
            disp = Expr()
            disp.const, disp.syms, disp.here = e.const, e.syms, e.here
            d = self.value_text(disp, allow_labels=True)
            if text:
                text += d if d.startswith("-") else "+" + d
            else:
                text = d
        return f"[{seg}:{text}]" if seg else f"[{text}]"

    def instruction(self, mnem, rest):
        if mnem in PREFIXES:
            parts = rest.split(None, 1)
            if not parts:
                return mnem
            inner = parts[0].lower()
            if inner not in STRING_OPS:
                raise TranslateError(f"{mnem.upper()} before {parts[0]}")
            return mnem + " " + self.instruction(inner, parts[1] if len(parts) > 1 else "")
        if mnem not in PLAIN and mnem not in JUMPS_SHORT and mnem not in ("jmp", "call"):
            raise TranslateError(f"unknown instruction or directive '{mnem.upper()}'")
        tokens = tokenize(rest)
        ops = [self.operand(p) for p in split_commas(tokens)] if tokens else []
        if mnem in JUMPS_SHORT or mnem in ("jmp", "call"):
            return self.jump(mnem, ops)
        if len(ops) == 2 and ops[1].kind == "segment":
            return self.load_segment(mnem, ops[0])
        for op in ops:
            if op.kind == "segment":
                raise TranslateError("the segment name DATA is only loaded with MOV reg16,DATA")
            if op.distance is not None:
                raise TranslateError("SHORT or NEAR PTR outside a jump")
        texts = [self.operand_text(mnem, op, ops) for op in ops]
        return mnem + (" " + ",".join(texts) if texts else "")

    def operand_text(self, mnem, op, ops):
        others = [o for o in ops if o is not op]
        if op.kind in ("reg", "sreg"):
            return op.text
        if op.kind == "imm":
            e = op.expr
            text = self.value_text(e, allow_labels=False)
            # A byte in memory takes the low byte of a constant: MOV _c,300 stores 44, as
            # MOV AX,300 / MOV _c,AL does.
            if e.is_number() and any(o.kind == "mem" and o.size == 1 for o in others):
                if not -128 <= e.const <= 255:
                    text = str(e.const & 0xFF)
            # Elsewhere a constant too large for its register or word is an error, as in
            # MASM (nasm would only warn and cut it).
            elif e.is_number() and mnem not in SHIFTS:
                sizes = {o.size for o in others if o.kind in ("reg", "mem")}
                check_fits(e.const, 1 if 1 in sizes else 2)
            return text
        if mnem == "lea":
            return op.address
        if mnem in ("lds", "les"):
            return op.text
        size = op.size
        registers = [o for o in others if o.kind in ("reg", "sreg")]
        if size is None:
            first = ops[0] is op
            if mnem in ("push", "pop"):
                size = 2
            elif mnem in SIZED_ALONE or (first and mnem in SHIFTS) or \
                    (mnem in SIZED_WITH_IMM and not registers):
                raise TranslateError("the operand size is unknown: write BYTE PTR or WORD PTR")
            else:
                return op.text
        if mnem in ("push", "pop") and size != 2:
            raise TranslateError(f"{mnem.upper()} of a byte")
        if mnem not in SHIFTS and mnem not in ("in", "out"):
            for r in registers:
                reg_size = 2 if r.kind == "sreg" else r.size
                if reg_size != size:
                    raise TranslateError("operand sizes do not match")
        return ("byte " if size == 1 else "word ") + op.text

    def jump(self, mnem, ops):
        if len(ops) != 1:
            raise TranslateError(f"{mnem.upper()} takes one operand")
        op = ops[0]
        if op.kind == "reg":
            if mnem not in ("jmp", "call") or op.size != 2:
                raise TranslateError(f"{mnem.upper()} to a register")
            return f"{mnem} {op.text}"
        if op.kind == "mem":
            if mnem not in ("jmp", "call"):
                raise TranslateError(f"{mnem.upper()} through memory")
            if op.size not in (None, 2) or op.distance is not None:
                raise TranslateError(f"{mnem.upper()} through a byte")
            return f"{mnem} word {op.text}"
        if op.kind != "imm":
            raise TranslateError(f"bad {mnem.upper()} target")
        target = self.value_text(op.expr, allow_labels=True)
        if mnem in JUMPS_SHORT:
            if op.distance == "near":
                raise TranslateError(f"{mnem.upper()} has no near form on the 8086")
            # LOOP and JCXZ have only the short form and NASM takes no size word for them.
            short = "" if mnem.startswith("loop") or mnem == "jcxz" else "short "
            return f"{mnem} {short}{target}"
        if mnem == "call":
            if op.distance == "short":
                raise TranslateError("CALL SHORT does not exist")
            return f"call {target}"
        return f"jmp {op.distance + ' ' if op.distance else ''}{target}"

    def load_segment(self, mnem, dest):
        if mnem != "mov" or dest.kind != "reg" or dest.size != 2:
            raise TranslateError("the segment name DATA is only loaded with MOV reg16,DATA")
        self.uses_dseg = True
        r = dest.text
        if self.relocatable:
            # A word that DOS relocates: the paragraph of DATA counted from the load image.
            # MOV r16,imm16 is one opcode byte, then the word.
            self.fixups += 1
            label = f"..@mivo_fix{self.fixups}"
            return (f"{label}: mov {r},strict word __mivo_dseg\n"
                    f"section RELOCS align=2\n dw {label}+1\nsection {self.segment}")
        # CS plus the paragraph distance of DATA from CS; PUSHF/POPF keep the flags, as MOV does.
        return f"mov {r},cs\n pushf\n add {r},__mivo_dseg\n popf"


class Operand:
    def __init__(self):
        self.kind = None  # reg, sreg, imm, mem, segment
        self.text = ""
        self.address = ""  # a memory operand without the segment that ASSUME adds
        self.size = None  # 1 or 2 when known
        self.distance = None  # short or near (jump targets)
        self.expr = None


STRING_OPS = ("movsb", "movsw", "cmpsb", "cmpsw", "scasb", "scasw", "lodsb", "lodsw", "stosb",
              "stosw")


def parse_named(line):
    """'name DIRECTIVE rest' for the directives that take a name before them."""
    code, _ = split_comment(line)
    m = re.match(rf"\s*({NAME})\s+(DB|DW|EQU|SEGMENT|ENDS|PROC|ENDP|=)(?:\s+|$)(.*)", code, re.I)
    if m is None:
        m2 = re.match(rf"\s*({NAME})\s*(=)\s*(.*)", code)
        if m2 is None:
            return None
        m = m2
    name, directive, rest = m.group(1), m.group(2).upper(), m.group(3)
    if name.upper() in ("PUBLIC", "EXTRN", "ASSUME", "END") or name.lower() in PLAIN \
            or name.lower() in JUMPS_SHORT or name.lower() in ("jmp", "call") or name.lower() in PREFIXES:
        return None
    return name, directive, rest


def parse_statement(line):
    """(label, word, rest) of a line without a named directive; None for an empty line."""
    code, _ = split_comment(line)
    if not code.strip():
        return None
    m = re.match(rf"\s*({NAME})\s*:(.*)", code)
    label = None
    if m and m.group(1).lower() not in SEGREG:
        label, code = m.group(1), m.group(2)
    m = re.match(r"\s*(\S+)\s*(.*)", code)
    if m is None:
        return label, None, ""
    word, rest = m.group(1), m.group(2)
    if not re.fullmatch(rf"\.?{NAME}", word):
        raise TranslateError(f"cannot read '{code.strip()}'")
    return label, word, rest


def nasm_file_name(name):
    """A file name as NASM's %line takes it whatever its characters: a string in backquotes,
    where a '%' is no macro parameter and a blank ends nothing; each byte outside printable
    ASCII, '\\' and '`' an escape. A control character, which NASM refuses in a file name,
    becomes '?' (the name only serves NASM's messages)."""
    out = []
    for byte in os.fsencode(name):
        if byte < 0x20 or byte == 0x7F:
            out.append("?")
        elif byte in b"\\`" or byte > 0x7F:
            out.append(f"\\x{byte:02x}")
        else:
            out.append(chr(byte))
    return "`" + "".join(out) + "`"


def translate_text(filename, text, relocatable=False, compact=False):
    lines = text.replace("\r\n", "\n").replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return Translator(filename, lines, relocatable, compact).translate()


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write("usage: masm2nasm.py INPUT.ASM [OUTPUT.NASM]\n")
        return 2
    src = argv[1]
    try:
        with open(src, "rb") as f:
            text = f.read().decode("latin-1")
        result = translate_text(src, text)
    except TranslateError as err:
        sys.stderr.write(f"{err}\n")
        return 1
    except OSError as err:
        sys.stderr.write(f"{src}: error: {err.strerror}\n")
        return 1
    if len(argv) == 3:
        with open(argv[2], "w", encoding="latin-1") as f:
            f.write(result)
    else:
        sys.stdout.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

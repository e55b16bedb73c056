#!/usr/bin/env python3
"""Writes a C program of the language mivo accepts, for benchmarks and for
the output checksum test.

The program is made from a fixed seed by a pseudo-random generator of its
own, so the same seed and line count give the same bytes with every Python
version. It has an include file of macros and extern declarations, global
declarations with initializers, functions with old-style argument
declarations, every statement form and every operator, conditional
compilation, comments and in-line assembly. mivo compiles it without a
diagnostic. The in-line assembly is guarded by "#ifndef NOASM", so that
other C compilers can compile the same file with -DNOASM.

Writes PROGRAM.c and gendefs.h into the output directory; the program
includes "gendefs.h" by that bare name, so compilers run in that directory.
"""

import argparse
import sys
from pathlib import Path

PROG = "generate.py"
INCLUDE_NAME = "gendefs.h"

# Tables that fill up over a function or the whole run have fixed sizes;
# the generator keeps well below them.
MAX_FUNCTIONS = 140           # the global symbol table holds 199 names
LITERAL_BUDGET = 2800         # bytes of string literals per function (pool 3500)
MAX_LABELS = 4                # statement labels per function (they stay in
                              # the local symbol table until the function ends)
MAX_CONTROL_DEPTH = 5         # nested loops and switches (the limit is 9)
MAX_LINE = 110                # physical lines stay below 126 characters


class Rng:
    """64-bit xorshift*; independent of the random module's algorithms."""

    def __init__(self, seed):
        self.state = (seed * 0x9E3779B97F4A7C15 + 0x2545F4914F6CDD1D) & (2**64 - 1) or 1

    def next(self):
        x = self.state
        x ^= (x >> 12)
        x ^= (x << 25) & (2**64 - 1)
        x ^= (x >> 27)
        self.state = x
        return (x * 0x2545F4914F6CDD1D) & (2**64 - 1)

    def below(self, n):
        return (self.next() >> 11) % n

    def chance(self, percent):
        return self.below(100) < percent

    def pick(self, items):
        return items[self.below(len(items))]

    def weighted(self, table):
        """table: list of (weight, value)."""
        total = sum(w for w, _ in table)
        r = self.below(total)
        for w, v in table:
            if r < w:
                return v
            r -= w
        return table[-1][1]


WORDS = ["alpha", "beta", "gamma", "delta", "value", "count", "total", "index", "line",
         "error", "ready", "done", "next", "first", "last", "input", "output", "item"]


class Var:
    """A name in scope: kind is 'int', 'char', 'uint', 'uchar', 'ptr' (int *),
    'cptr' (char *), 'arr' (int array), 'carr' (char array), 'fptr'."""

    def __init__(self, name, kind, size=0):
        self.name = name
        self.kind = kind
        self.size = size


SCALARS = ("int", "char", "uint", "uchar")
TYPE_WORDS = {"int": "int", "char": "char", "uint": "unsigned", "uchar": "unsigned char"}


class Generator:
    def __init__(self, seed, lines):
        self.rng = Rng(seed)
        self.target = lines
        self.out = []
        self.globals = []
        self.macros = []            # (name, value) of numeric macros
        self.functions = []         # (name, argument count) defined so far
        self.label_count = 0
        self.name_count = 0

    # --- helpers
    def fresh(self, prefix):
        self.name_count += 1
        return "%s%d" % (prefix, self.name_count)

    def emit(self, text, indent=0):
        self.out.append("  " * indent + text)

    def fit(self, make, indent=0):
        """Writes the line make() builds, built again until it is short enough."""
        for _ in range(50):
            text = make()
            if len(text) + 2 * indent <= MAX_LINE:
                self.emit(text, indent)
                return
        self.emit("gx = 1;", indent)

    def const(self):
        r = self.rng
        kind = r.weighted([(6, "small"), (2, "hex"), (2, "char"), (2, "macro"), (1, "big"),
                           (1, "octal")])
        if kind == "small":
            return str(r.below(100))
        if kind == "hex":
            return "0x%X" % r.below(0x8000)
        if kind == "char":
            return r.pick(["'a'", "'Z'", "'0'", "' '", "'\\n'", "'\\t'", "'\\0'", "'\\\\'",
                           "'\\''", "'x'"])
        if kind == "macro" and self.macros:
            return r.pick(self.macros)[0]
        if kind == "octal":
            return "0%o" % r.below(512)
        return str(r.below(32768))

    def nonzero_const(self):
        return str(1 + self.rng.below(50))

    def string(self):
        r = self.rng
        words = [r.pick(WORDS) for _ in range(1 + r.below(4))]
        text = " ".join(words)
        if r.chance(30):
            text += r.pick(["\\n", "%d\\n", ": %s", "\\t%u", "\\\"q\\\""])
        return '"%s"' % text

    # --- expressions
    def vars_of(self, kinds):
        return [v for v in self.scope if v.kind in kinds]

    def lvalue(self):
        r = self.rng
        choice = r.weighted([(8, "scalar"), (3, "index"), (2, "deref"), (1, "cindex")])
        if choice == "index":
            arrs = self.vars_of(("arr", "ptr"))
            if arrs:
                return "%s[%s]" % (r.pick(arrs).name, self.index())
        if choice == "cindex":
            arrs = self.vars_of(("carr", "cptr"))
            if arrs:
                return "%s[%s]" % (r.pick(arrs).name, self.index())
        if choice == "deref":
            ptrs = self.vars_of(("ptr", "cptr"))
            if ptrs:
                return "*" + r.pick(ptrs).name
        return r.pick(self.vars_of(SCALARS)).name

    def index(self):
        r = self.rng
        if r.chance(50):
            return str(r.below(8))
        if r.chance(50):
            return r.pick(self.vars_of(("int", "uint"))).name
        return "%s %s %d" % (r.pick(self.vars_of(("int", "uint"))).name, r.pick(["&", "%"]),
                             1 + r.below(7))

    def primary(self, depth):
        r = self.rng
        choice = r.weighted([(10, "var"), (6, "const"), (3, "lvalue"), (2, "call"),
                             (1, "sizeof"), (2, "paren"), (1, "fcall")])
        if choice == "var":
            return r.pick(self.vars_of(SCALARS)).name
        if choice == "lvalue":
            return self.lvalue()
        if choice == "call" and self.functions and depth < 3:
            name, count = r.pick(self.functions)
            return "%s(%s)" % (name, ", ".join(self.expr(depth + 2) for _ in range(count)))
        if choice == "fcall" and depth < 3:
            fps = self.vars_of(("fptr",))
            if fps:
                fp = r.pick(fps).name
                form = "(*%s)(%s)" if r.chance(50) else "%s(%s)"
                return form % (fp, self.expr(depth + 2))
        if choice == "sizeof":
            return r.pick(["sizeof(int)", "sizeof(char)", "sizeof(unsigned)",
                           "sizeof(char *)", "sizeof " + r.pick(self.scope).name])
        if choice == "paren" and depth < 4:
            return "(%s)" % self.expr(depth + 1)
        if choice == "strchar" and self.literal_left > 40:
            s = self.string()
            self.literal_left -= len(s)
            return "%s[%d]" % (s, r.below(3))
        return self.const()

    def unary(self, depth):
        r = self.rng
        choice = r.weighted([(20, "plain"), (2, "neg"), (2, "not"), (1, "compl"),
                             (2, "preinc"), (2, "postinc")])
        if choice == "neg":
            return "-" + self.primary(depth)
        if choice == "not":
            return "!" + self.primary(depth)
        if choice == "compl":
            return "~" + self.primary(depth)
        if choice == "preinc":
            return r.pick(["++", "--"]) + self.lvalue()
        if choice == "postinc":
            return self.lvalue() + r.pick(["++", "--"])
        return self.primary(depth)

    BINARY = [(6, "+"), (4, "-"), (3, "*"), (1, "/"), (1, "%"), (2, "&"), (2, "|"), (1, "^"),
              (1, "<<"), (1, ">>"), (2, "=="), (2, "!="), (2, "<"), (1, "<="), (1, ">"),
              (1, ">="), (2, "&&"), (2, "||")]

    def expr(self, depth=0):
        r = self.rng
        if depth >= 4 or r.chance(30 + 15 * depth):
            return self.unary(depth)
        choice = r.weighted([(12, "binary"), (1, "cond"), (1, "assign")])
        if choice == "cond" and depth < 2:
            test = "%s %s %s" % (r.pick(self.vars_of(SCALARS)).name,
                                 r.pick(["<", "==", "!=", ">", "&"]), self.unary(depth + 2))
            return "(%s ? %s : %s)" % (test, self.unary(depth + 1),
                                     self.unary(depth + 1))
        if choice == "assign" and depth < 2:
            return "(%s = %s)" % (self.lvalue(), self.expr(depth + 2))
        op = r.weighted(self.BINARY)
        left = self.expr(depth + 1)
        if op in ("/", "%"):
            right = self.nonzero_const() if r.chance(60) else self.lvalue_nonzero()
        elif op in ("<<", ">>"):
            right = str(r.below(8))
        else:
            right = self.expr(depth + 1)
        if op in ("&&", "||", "|", "^", "&") and r.chance(40):
            return "(%s) %s (%s)" % (left, op, right)
        return "%s %s %s" % (left, op, right)

    def lvalue_nonzero(self):
        # A divisor that is a variable with a constant added keeps the
        # folding away from a division by a constant zero.
        return "(%s | 1)" % self.rng.pick(self.vars_of(SCALARS)).name

    def condition(self):
        r = self.rng
        if r.chance(50):
            return "%s %s %s" % (self.unary(2), r.pick(["<", ">", "==", "!=", "<=", ">="]),
                                 self.unary(2))
        return self.expr(1)

    def assignment(self):
        r = self.rng
        choice = r.weighted([(10, "plain"), (4, "compound"), (2, "incdec"), (2, "call"),
                             (1, "ptr"), (1, "fptr"), (1, "chain")])
        if choice == "compound":
            op = r.pick(["+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "<<=", ">>="])
            if op in ("/=", "%="):
                return "%s %s %s" % (self.lvalue(), op, self.nonzero_const())
            if op in ("<<=", ">>="):
                return "%s %s %d" % (self.lvalue(), op, r.below(6))
            return "%s %s %s" % (self.lvalue(), op, self.expr(1))
        if choice == "incdec":
            return r.pick(["%s++", "%s--", "++%s", "--%s"]) % self.lvalue()
        if choice == "call":
            if self.literal_left > 60 and r.chance(50):
                s = self.string()
                self.literal_left -= len(s)
                return "printf(%s, %s)" % (s, self.expr(2))
            if self.functions:
                name, count = r.pick(self.functions)
                return "%s(%s)" % (name, ", ".join(self.expr(2) for _ in range(count)))
        if choice == "ptr":
            ptrs = self.vars_of(("ptr",))
            arrs = self.vars_of(("arr",))
            if ptrs and arrs:
                p = r.pick(ptrs).name
                a = r.pick(arrs)
                form = r.weighted([(2, "&%s[%d]"), (1, "%s + %d"), (1, "%s")])
                if form == "%s":
                    return "%s = %s" % (p, a.name)
                return "%s = %s" % (p, form % (a.name, r.below(a.size)))
            cptrs = self.vars_of(("cptr",))
            if cptrs and self.literal_left > 40:
                s = self.string()
                self.literal_left -= len(s)
                return "%s = %s" % (r.pick(cptrs).name, s)
        if choice == "fptr":
            fps = self.vars_of(("fptr",))
            one_arg = [f for f, c in self.functions if c == 1]
            if fps and one_arg:
                return "%s = %s" % (r.pick(fps).name, r.pick(one_arg))
        if choice == "chain":
            return "%s = %s = %s" % (self.lvalue(), self.lvalue(), self.expr(2))
        return "%s = %s" % (self.lvalue(), self.expr())

    # --- statements
    def stmt(self, ind, depth, ctl, in_loop, in_switch, budget):
        """Writes one statement; budget is a rough number of lines allowed."""
        r = self.rng
        table = [(30, "expr")]
        if depth < 6 and budget > 3:
            table += [(8, "if"), (3, "ifelse"), (2, "block")]
            if ctl < MAX_CONTROL_DEPTH:
                table += [(4, "while"), (2, "do"), (5, "for"), (2, "switch")]
        if in_loop:
            table += [(1, "continue")]
        if in_loop or in_switch:
            table += [(1, "break")]
        table += [(1, "return"), (1, "empty")]
        if self.goto_function:
            table += [(2, "label"), (2, "goto")]
        table += [(1, "asm"), (1, "comment"), (1, "ifdef")]
        kind = r.weighted(table)
        inner = max(2, budget // 2)
        if kind == "expr":
            self.fit(lambda: self.assignment() + ";", ind)
        elif kind == "if":
            if r.chance(40) or budget < 6:
                self.fit(lambda: "if (%s) %s;" % (self.condition(), self.assignment()), ind)
            else:
                self.fit(lambda: "if (%s) {" % self.condition(), ind)
                self.body(ind + 1, depth + 1, ctl, in_loop, in_switch, inner)
                self.emit("}", ind)
        elif kind == "ifelse":
            self.fit(lambda: "if (%s) {" % self.condition(), ind)
            self.body(ind + 1, depth + 1, ctl, in_loop, in_switch, inner // 2)
            if r.chance(30):
                self.fit(lambda: "} else if (%s) {" % self.condition(), ind)
                self.body(ind + 1, depth + 1, ctl, in_loop, in_switch, inner // 2)
            self.emit("} else {", ind)
            self.body(ind + 1, depth + 1, ctl, in_loop, in_switch, inner // 2)
            self.emit("}", ind)
        elif kind == "block":
            self.emit("{", ind)
            self.body(ind + 1, depth + 1, ctl, in_loop, in_switch, inner)
            self.emit("}", ind)
        elif kind == "while":
            self.fit(lambda: "while (%s) {" % self.condition(), ind)
            self.body(ind + 1, depth + 1, ctl + 1, True, in_switch, inner)
            self.emit("}", ind)
        elif kind == "do":
            self.emit("do {", ind)
            self.body(ind + 1, depth + 1, ctl + 1, True, in_switch, inner)
            self.fit(lambda: "} while (%s);" % self.condition(), ind)
        elif kind == "for":
            v = r.pick(self.vars_of(("int", "uint"))).name
            head = r.weighted([(6, "full"), (1, "empty_init"), (1, "empty_step")])
            init = "" if head == "empty_init" else "%s = %s" % (v, self.const())
            step = "" if head == "empty_step" else r.pick(["%s++", "%s--", "%s += 2", "++%s"]) % v
            self.fit(lambda: "for (%s; %s < %s; %s) {" % (init, v, self.unary(2), step), ind)
            self.body(ind + 1, depth + 1, ctl + 1, True, in_switch, inner)
            self.emit("}", ind)
        elif kind == "switch":
            self.switch(ind, depth, ctl, in_loop, inner)
        elif kind == "continue":
            self.emit("continue;", ind)
        elif kind == "break":
            self.emit("break;", ind)
        elif kind == "return":
            if in_loop or in_switch or depth > 0:
                self.fit(lambda: "if (%s) return %s;" % (self.condition(), self.expr(1)), ind)
            else:
                self.fit(lambda: "%s;" % self.assignment(), ind)
        elif kind == "empty":
            self.emit(";", ind)
        elif kind == "label":
            if self.labels_made < MAX_LABELS:
                self.labels_made += 1
                self.labels.append("L%d" % self.labels_made)
                self.emit("%s:" % self.labels[-1], 0)
            self.fit(lambda: self.assignment() + ";", ind)
        elif kind == "goto":
            if self.labels:
                self.fit(lambda: "if (%s) goto %s;" % (self.condition(), r.pick(self.labels)), ind)
            else:
                self.fit(lambda: self.assignment() + ";", ind)
        elif kind == "asm":
            self.emit("#ifndef NOASM")
            self.emit("#asm")
            for _ in range(1 + r.below(3)):
                self.emit("\t" + r.pick(["nop", "mov ax,ax", "push ax", "pop ax",
                                         "xchg bx,bx ; keep /* this */"]))
            self.emit("#endasm")
            self.emit("#else")
            self.emit(";", ind)
            self.emit("#endif")
        elif kind == "comment":
            if r.chance(50):
                self.emit("/* %s %s */" % (r.pick(WORDS), r.pick(WORDS)), ind)
                self.fit(lambda: self.assignment() + ";", ind)
            else:
                self.emit("/* %s" % r.pick(WORDS), ind)
                self.fit(lambda: "   %s %s */ %s;" % (r.pick(WORDS), r.pick(WORDS), self.assignment()), ind)
        elif kind == "ifdef":
            m = r.pick(self.macros)[0]
            self.emit("#%s %s" % (r.pick(["ifdef", "ifndef"]), m))
            self.fit(lambda: self.assignment() + ";", ind)
            self.emit("#else")
            self.fit(lambda: self.assignment() + ";", ind)
            self.emit("#endif")

    def switch(self, ind, depth, ctl, in_loop, budget):
        r = self.rng
        self.fit(lambda: "switch (%s) {" % self.expr(2), ind)
        values = set()
        cases = 2 + r.below(6)
        for _ in range(cases):
            v = r.below(40) - 5
            if v in values:
                continue
            values.add(v)
            self.emit("case %d:" % v, ind)
            for _ in range(1 + r.below(2)):
                self.stmt(ind + 1, depth + 1, ctl + 1, in_loop, True, max(2, budget // cases))
            if r.chance(80):
                self.emit("break;", ind + 1)
        if r.chance(70):
            self.emit("default:", ind)
            self.fit(lambda: self.assignment() + ";", ind + 1)
        self.emit("}", ind)

    def declare_block_locals(self, ind):
        """Local declarations at the head of a block; returns the new names."""
        r = self.rng
        made = []
        for _ in range(r.below(3)):
            kind = r.weighted([(5, "int"), (2, "char"), (1, "uint"), (1, "uchar"), (1, "arr"),
                               (1, "ptr")])
            name = self.fresh(r.pick(["t", "k", "n", "w"]))
            if kind == "arr":
                size = 2 + r.below(6)
                self.emit("int %s[%d];" % (name, size), ind)
                made.append(Var(name, "arr", size))
            elif kind == "ptr":
                self.emit("int *%s;" % name, ind)
                made.append(Var(name, "ptr"))
            else:
                self.emit("%s %s;" % (TYPE_WORDS[kind], name), ind)
                made.append(Var(name, kind))
        return made

    def body(self, ind, depth, ctl, in_loop, in_switch, budget):
        r = self.rng
        mark = len(self.scope)
        if not in_switch and not self.goto_function and depth < 4 and r.chance(25):
            self.scope.extend(self.declare_block_locals(ind))
        start = len(self.out)
        while True:
            self.stmt(ind, depth, ctl, in_loop, in_switch, budget - (len(self.out) - start))
            if len(self.out) - start >= budget or r.chance(25):
                break
        del self.scope[mark:]

    # --- top level
    def include_file(self):
        r = self.rng
        lines = ["/* Shared definitions of the generated program. */"]
        for i in range(24):
            name = "N_%s%d" % (r.pick(["SZ", "MX", "K", "B"]), i)
            value = r.below(200) + 1
            self.macros.append((name, value))
            lines.append("#define %s %d" % (name, value))
        lines.append("#define MSG_OK \"ok\\n\"")
        lines.append("#ifndef GEN_LIMITS")
        lines.append("#define GEN_LIMITS 1")
        lines.append("#else")
        lines.append("#define GEN_OTHER 2")
        lines.append("#endif")
        for i in range(4):
            name = "ext%d" % i
            lines.append("extern int %s;" % name)
            self.globals.append(Var(name, "int"))
        lines.append("extern char extbuf[16];")
        self.globals.append(Var("extbuf", "carr", 16))
        return "\n".join(lines) + "\n"

    def global_declarations(self):
        r = self.rng
        self.emit("/* Global data. */")
        for i in range(30):
            kind = r.weighted([(5, "int"), (2, "char"), (2, "uint"), (1, "uchar"), (2, "arr"),
                               (1, "carr"), (1, "ptr"), (1, "cptr"), (1, "list")])
            name = "g%s%d" % (kind[0], i)
            if kind in SCALARS:
                if r.chance(60):
                    init = r.pick([self.const(), "%s * %d + %d" % (self.const(), r.below(9),
                                                                   r.below(9)),
                                   "-%d" % r.below(300), "(%s << 2) | 1" % self.const()])
                    self.emit("%s %s = %s;" % (TYPE_WORDS[kind], name, init))
                else:
                    self.emit("%s %s;" % (TYPE_WORDS[kind], name))
                self.globals.append(Var(name, kind))
            elif kind in ("arr", "list"):
                size = 4 + r.below(12)
                if kind == "list":
                    items = ", ".join(self.const() for _ in range(1 + r.below(size)))
                    self.emit("int %s[%d] = {%s};" % (name, size, items))
                else:
                    self.emit("int %s[%d];" % (name, size))
                self.globals.append(Var(name, "arr", size))
            elif kind == "carr":
                size = 8 + r.below(16)
                if r.chance(50):
                    self.emit('char %s[%d] = "%s";' % (name, size, r.pick(WORDS)[:size - 1]))
                else:
                    self.emit("char %s[%d];" % (name, size))
                self.globals.append(Var(name, "carr", size))
            elif kind == "ptr":
                self.emit("int *%s;" % name)
                self.globals.append(Var(name, "ptr"))
            else:
                self.emit('char *%s = "%s";' % (name, r.pick(WORDS)))
                self.globals.append(Var(name, "cptr"))
        self.emit("int gx, gy, gbuf[8], *gp;")
        self.globals += [Var("gx", "int"), Var("gy", "int"), Var("gbuf", "arr", 8),
                         Var("gp", "ptr")]
        self.emit("unsigned char gtab[4] = {1, 2, 255, 'a'};")
        self.globals.append(Var("gtab", "carr", 4))
        self.emit("#ifndef NOASM")
        self.emit("#asm")
        self.emit("; hand-written data")
        self.emit("gextra\tdw 0")
        self.emit("#endasm")
        self.emit("#endif")

    def function(self, name, budget, is_main=False):
        r = self.rng
        self.goto_function = r.chance(25)
        self.labels = []
        self.labels_made = 0
        self.literal_left = LITERAL_BUDGET
        args = [] if is_main else [self.fresh("a")[:8] for _ in range(r.below(4))]
        arg_vars = []
        decls = []
        for a in args:
            kind = r.weighted([(6, "int"), (2, "char"), (1, "uint"), (1, "ptr"), (1, "cptr")])
            if kind == "ptr":
                decls.append("int *%s;" % a)
            elif kind == "cptr":
                decls.append("char *%s;" % a)
            else:
                decls.append("%s %s;" % (TYPE_WORDS[kind], a))
            arg_vars.append(Var(a, kind))
        self.emit("")
        if r.chance(50):
            self.emit("/* %s: %s %s. */" % (name, r.pick(WORDS), r.pick(WORDS)))
        self.emit("%s(%s)%s" % (name, ", ".join(args), (" " + " ".join(decls)) if decls else ""))
        self.emit("{")
        # Locals at the head of the body; at least one int for loops.
        self.scope = list(self.globals) + arg_vars
        head = [Var("i", "int"), Var("j", "int")]
        self.emit("int i, j;", 1)
        for _ in range(1 + r.below(3)):
            head.extend(self.declare_block_locals(1))
        if r.chance(40):
            fp = self.fresh("fp")
            self.emit("int (*%s)();" % fp, 1)
            head.append(Var(fp, "fptr"))
        self.scope += head
        start = len(self.out)
        while len(self.out) - start < budget:
            self.stmt(1, 0, 0, False, False, min(40, budget - (len(self.out) - start)))
        self.fit(lambda: "return %s;" % ("0" if is_main else self.expr(1)), 1)
        self.emit("}")
        self.scope = list(self.globals)
        if not is_main:
            self.functions.append((name, len(args)))

    def program(self):
        r = self.rng
        include = self.include_file()
        self.emit("/* Generated program. */")
        self.emit('#include "%s"' % INCLUDE_NAME)
        for i in range(8):
            name = "M_%d" % i
            value = r.below(1000)
            self.macros.append((name, value))
            self.emit("#define %s %d" % (name, value))
        self.global_declarations()
        count = max(4, min(MAX_FUNCTIONS, self.target // 60))
        per_function = max(10, (self.target - len(self.out) - 30) // count - 6)
        for n in range(count - 1):
            self.function("f%d" % n, per_function)
        remaining = self.target - len(self.out) - 8
        self.function("main", max(10, remaining), is_main=True)
        text = "\n".join(self.out) + "\n"
        for line in text.splitlines():
            if len(line) > MAX_LINE:
                raise RuntimeError("line too long: %s" % line)
        return text, include


def main():
    parser = argparse.ArgumentParser(
        prog=PROG, description="Write a generated C program of the language mivo accepts.")
    parser.add_argument("--lines", type=int, default=20000, help="lines to write (about)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the generator")
    parser.add_argument("--name", default="prog", help="name of the program file, without .c")
    parser.add_argument("directory", help="directory to write PROGRAM.c and %s into" % INCLUDE_NAME)
    args = parser.parse_args()
    if args.lines < 100:
        parser.error("--lines must be at least 100")
    out = Path(args.directory)
    try:
        out.mkdir(parents=True, exist_ok=True)
        text, include = Generator(args.seed, args.lines).program()
        (out / (args.name + ".c")).write_text(text, newline="\n")
        (out / INCLUDE_NAME).write_text(include, newline="\n")
    except (OSError, RuntimeError) as e:
        print("%s: %s" % (PROG, e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

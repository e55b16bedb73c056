"""Random C programs in mivo's subset, for the differential test of the optimizing pass
(differential.py): program(seed) gives the text of one program, the same for the same seed.

Each program is free of results the 8086 leaves open, under mivo's 16-bit semantics: every
divisor is made nonzero and never -1 (INT_MIN / -1 traps), every index is masked into its
array, every shift count is 0..15, every loop has a fixed bound on a counter the body does not
write, recursion has a bounded depth, every local is assigned before it is read and the char
buffers that the string functions read keep their terminating 0. The order in which mivo
evaluates an expression is its own and the same with and without -O, so an expression may
assign what it also reads. No address reaches the output: -O moves code, and data too when it
removes the last call of a library module (the module is then not linked).

What it stresses are the forms the rules of -O rewrite: comparisons of every kind, signed and
unsigned, as branch conditions and as values; dense and sparse switches; constants at the
edges of 8 and 16 bits; locals, parameters and globals and their stores (compound assignment,
++ and --); calls with 0 to 4 arguments, a function that takes a variable count through
MIVOARGC, printf, strlen, memcpy, memset, strcmp; char and unsigned char arithmetic; pointer
arithmetic; nested loops with continue and break; goto. The program prints checksums of its
variables as it goes and returns a status made from them.
"""

import random

EDGE = ["0", "1", "2", "3", "7", "8", "15", "16", "127", "128", "255", "256", "-1", "-2",
        "-128", "-129", "32767", "-32767", "32768", "65535", "0x7FFF", "0x8000", "0xFFFF",
        "0x00FF", "0xFF00", "1000", "-1000", "0x1234", "012", "'a'", "'\\n'", "'\\377'"]
CMP = ["<", "<=", ">", ">=", "==", "!="]
ARITH = ["+", "-", "*", "&", "|", "^", "+", "-", "&"]
MAXLINE = 110  # mivo reads 127 characters a line


class Var:
    def __init__(self, name, kind, array=0):
        self.name = name
        self.kind = kind  # 'int', 'unsigned', 'char', 'uchar', 'pint', 'pchar'
        self.array = array  # the element count of an array (a power of 2), 0 for a scalar


class Func:
    def __init__(self, index, kinds):
        self.index = index
        self.name = f"f{index}"
        self.kinds = kinds  # of the parameters
        self.nparams = len(kinds)


class Gen:
    def __init__(self, seed):
        self.r = random.Random(seed)
        self.globals = [Var("g0", "int"), Var("g1", "int"), Var("g2", "int"),
                        Var("gu", "unsigned"), Var("gv", "unsigned"), Var("gc", "char"),
                        Var("guc", "uchar")]
        self.garrays = [Var("ga", "int", 8), Var("gb", "unsigned", 8),
                        Var("gs", "char", 16), Var("gt", "uchar", 8)]
        self.funcs = []
        self.fp = None  # the function that fp points at and its argument count
        self.scalars = []  # scalars in scope (globals, then the function's)
        self.arrays = []
        self.pointers = []
        self.loopvars = []  # counters of the loops open: read, never written
        self.depth_loop = 0
        self.in_switch = 0
        self.func = None
        self.calls_left = 0
        self.lines = []

    # --- expressions -------------------------------------------------------------------

    def const(self):
        r = self.r
        if r.random() < 0.6:
            return r.choice(EDGE)
        return str(r.randint(-300, 300))

    def scalar(self, writable=False):
        pool = [v for v in self.scalars if not writable or v.name not in self.loopvars]
        return self.r.choice(pool).name

    def index(self, n, depth):
        """An index into an array of n elements: any expression masked, or a loop counter."""
        r = self.r
        if self.loopvars and r.random() < 0.4:
            return f"{r.choice(self.loopvars)} & {n - 1}"
        if r.random() < 0.3:
            return str(r.randrange(n))
        return f"({self.expr(depth)}) & {n - 1}"

    def element(self, depth, writable=False):
        r = self.r
        a = r.choice(self.arrays)
        n = a.array
        if writable and a.kind == "char" and a.name == "gs":
            n = 8  # gs[8..15] stays 0: strlen and strcmp read gs
        if self.pointers and r.random() < 0.3:
            p = r.choice(self.pointers)
            if r.random() < 0.5:
                return f"(*({p.name} + ({self.index(4, depth)})))"
            return f"{p.name}[{self.index(4, depth)}]"
        return f"{a.name}[{self.index(n, depth)}]"

    def lvalue(self, depth):
        if self.r.random() < 0.7:
            return self.scalar(writable=True)
        return self.element(depth, writable=True)

    def divisor(self, depth):
        """A divisor that is never 0 nor -1."""
        r = self.r
        k = r.random()
        if k < 0.3:
            return r.choice(["1", "2", "3", "7", "10", "16", "100", "255", "-2", "-3",
                             "-7", "-16", "1000", "32767", "-32767"])
        if k < 0.65:
            return f"(({self.expr(depth)}) & {r.choice([3, 7, 15, 127, 255])}) + 1"
        return f"(({self.expr(depth)}) & {r.choice([7, 63])}) - {r.choice([9, 70])}"

    def leaf(self, depth):
        r = self.r
        k = r.random()
        if k < 0.5:
            return self.scalar()
        if k < 0.7:
            return self.const()
        if k < 0.9:
            return self.element(depth)
        if self.loopvars:
            return r.choice(self.loopvars)
        return self.scalar()

    def call(self, depth):
        """A call of a later function, of the variable-count one or of the library."""
        r = self.r
        later = [f for f in self.funcs if f.index > self.func.index]
        if self.depth_loop:  # in a loop only the last function, which calls no other
            later = [f for f in later if f is self.funcs[-1]]
        k = r.random()
        if later and k < 0.55 and self.calls_left > 0:
            self.calls_left -= 1
            f = r.choice(later)
            return f"{f.name}({self.arguments(f, depth)})"
        if k < 0.62 and self.fp:
            name, count = self.fp
            if count is None:
                count = r.randint(1, 4)
            args = ", ".join(self.expr(depth) for _ in range(count))
            return f"(*fp)({args})" if r.random() < 0.5 else f"fp({args})"
        if k < 0.7:
            n = r.randint(1, 5)
            return f"vsum({', '.join(self.expr(depth) for _ in range(n))})"
        if k < 0.78:
            return f"rec(({self.expr(depth)}) & 7, {self.expr(depth)})"
        if k < 0.86:
            return r.choice(["strlen(gs)", "strlen(gs + 2)", "strcmp(gs, \"ab\")",
                             "strcmp(gs + 1, gs)", "memcmp(ga, gb, 6)"])
        if k < 0.9:
            n = r.randint(0, 14)
            # memcpy's value is an address, which moves when -O leaves a module of the
            # library out (its data with it): an element is the value
            dst = r.choice(['ga', 'gb', 'gt'])
            return f"(memcpy({dst}, {r.choice(['ga', 'gb', 'gt'])}, {n}), {dst}[{r.randrange(8)}])"
        if k < 0.97:
            return self.library(depth)
        return f"strlen(gs + (({self.expr(depth)}) & 7))"

    def library(self, depth):
        """A call of the C library (built with -O too): formatting into gbuf and reading it
        back, the character classes, rand, qsort with a compiled comparison."""
        r = self.r
        e = self.expr(depth)
        words = [a.name for a in self.arrays if a.kind in ("int", "unsigned")]
        return r.choice([
            f"sprintf(gbuf, \"%d:%x:%u\", {e}, {self.expr(depth)}, {self.expr(depth)})",
            f"snprintf(gbuf, 9, \"[%5d]%c\", {e}, 'a' + (({self.expr(depth)}) & 15))",
            "atoi(gbuf)", "atoi(gbuf + 1)", "strlen(gbuf)", "sscanf(gbuf, \"%d\", &gx)",
            f"abs({e})", f"isdigit(({e}) & 127)", f"isalpha(({e}) & 127)",
            f"isspace(({e}) & 127)", "(rand() & 1023)",
            f"(strchr(gs, {e}) != 0)", "(strcpy(gbuf, gs), strlen(gbuf))",
            f"(memset(gt, {e}, ({self.expr(depth)}) & 7), gt[1])",
            f"(qsort({r.choice(words)}, 8, 2, cmpw), {r.choice(words)}[{r.randrange(8)}])",
            f"putchar('a' + (({e}) & 15))"])

    def arguments(self, f, depth):
        """The arguments of a call of f: a pointer parameter gets an address in an array."""
        args = []
        for kind in f.kinds:
            if kind == "pint":
                a = self.r.choice([a.name for a in self.arrays if a.kind in ("int", "unsigned")])
                args.append(f"{a} + ({self.index(4, depth)})")
            else:
                args.append(self.expr(depth))
        return ", ".join(args)

    def expr(self, depth=3):
        r = self.r
        if depth <= 0:
            return self.leaf(0)
        d = depth - 1
        k = r.random()
        if k < 0.2:
            return self.leaf(d)
        if k < 0.38:
            return f"{self.expr(d)} {r.choice(ARITH)} {self.expr(d)}"
        if k < 0.52:
            return f"({self.expr(d)} {r.choice(CMP)} {self.expr(d)})"
        if k < 0.57:
            return f"({self.expr(d)} {r.choice(['/', '%'])} ({self.divisor(d)}))"
        if k < 0.62:
            sh = str(r.randint(0, 15)) if r.random() < 0.6 else f"({self.expr(d)} & 15)"
            return f"({self.expr(d)} {r.choice(['<<', '>>'])} {sh})"
        if k < 0.67:
            return f"({self.cond(d)} ? {self.expr(d)} : {self.expr(d)})"
        if k < 0.72:
            return f"({self.expr(d)} {r.choice(['&&', '||'])} {self.expr(d)})"
        if k < 0.77:
            return f"{r.choice(['-', '~', '!'])}({self.expr(d)})"
        if k < 0.82:
            v = self.scalar(writable=True)
            return r.choice([f"{v}++", f"{v}--", f"++{v}", f"--{v}"])
        if k < 0.86:
            return f"({self.lvalue(d)} {r.choice(['=', '+=', '-=', '^=', '|=', '&='])} {self.expr(d)})"
        if k < 0.89:
            return f"({self.expr(d)}, {self.expr(d)})"
        if k < 0.95 and self.calls_left > -2:
            return self.call(d)
        return self.leaf(d)

    def cond(self, depth=2):
        """A condition: most often a comparison, signed or unsigned, against a constant."""
        r = self.r
        k = r.random()
        if k < 0.45:
            return f"{self.leaf(depth)} {r.choice(CMP)} {self.const()}"
        if k < 0.7:
            return f"{self.expr(depth - 1)} {r.choice(CMP)} {self.expr(depth - 1)}"
        if k < 0.8:
            return f"{self.cond(depth - 1)} {r.choice(['&&', '||'])} {self.cond(depth - 1)}"
        if k < 0.87:
            return f"!({self.cond(depth - 1)})"
        return self.expr(depth)

    def short(self, make, tries=20):
        """make() until its text fits on one of mivo's lines."""
        for _ in range(tries):
            s = make()
            if len(s) <= MAXLINE:
                return s
        return None

    # --- statements --------------------------------------------------------------------

    def emit(self, indent, text):
        self.lines.append("  " * indent + text)

    def assign(self, ind):
        r = self.r
        k = r.random()

        def make():
            if k < 0.45:
                return f"{self.lvalue(2)} = {self.expr(3)};"
            if k < 0.65:
                return f"{self.lvalue(2)} {r.choice(['+=', '-=', '*=', '&=', '|=', '^='])} {self.expr(2)};"
            if k < 0.72:
                return f"{self.lvalue(1)} {r.choice(['/=', '%='])} {self.divisor(1)};"
            if k < 0.78:
                return f"{self.lvalue(1)} {r.choice(['<<=', '>>='])} {r.randint(0, 15)};"
            if k < 0.86:
                v = self.lvalue(1)
                return r.choice([f"{v}++;", f"{v}--;", f"++{v};", f"--{v};"])
            if k < 0.93 and self.pointers:
                p = r.choice(self.pointers)
                return f"{p.name} = {r.choice(self.arrays_of(p))} + ({self.index(4, 1)});"
            return f"{self.expr(3)};"
        s = self.short(make)
        if s:
            self.emit(ind, s)

    def arrays_of(self, p):
        kinds = {"pint": ("int", "unsigned"), "pchar": ("char", "uchar")}[p.kind]
        return [a.name for a in self.arrays if a.kind in kinds]

    def show(self, ind):
        """printf of a few variables: the checksum along the way."""
        r = self.r
        vs = r.sample(self.scalars, min(len(self.scalars), r.randint(2, 5)))
        fmt = " ".join(r.choice(["%d", "%u", "%x"]) for _ in vs)
        s = f"printf(\"{self.func.name}:{len(self.lines)} {fmt}\\n\", {', '.join(v.name for v in vs)});"
        if len(s) > MAXLINE:
            s = f"printf(\"%d %d\\n\", {vs[0].name}, {vs[1].name});"
        self.emit(ind, s)

    def block(self, ind, budget):
        n = self.r.randint(1, max(1, budget))
        for _ in range(n):
            self.stmt(ind, budget - 1)

    def stmt(self, ind, budget):
        r = self.r
        k = r.random()
        if budget <= 0 or k < 0.35:
            return self.assign(ind)
        if k < 0.5:
            c = self.short(lambda: f"if ({self.cond(3)}) {{")
            if not c:
                return self.assign(ind)
            self.emit(ind, c)
            self.block(ind + 1, budget - 1)
            if r.random() < 0.5:
                self.emit(ind, "} else {")
                self.block(ind + 1, budget - 1)
            self.emit(ind, "}")
            return
        if k < 0.68 and self.depth_loop < 2:
            return self.loop(ind, budget)
        if k < 0.78 and self.in_switch < 1 and self.depth_loop < 2:
            return self.switch(ind, budget)
        if k < 0.84 and (self.depth_loop or self.in_switch):
            c = self.short(lambda: f"if ({self.cond(2)})")
            if c:
                self.emit(ind, c)
                word = "break;"
                if self.depth_loop and r.random() < 0.5:
                    word = "continue;"
                self.emit(ind + 1, word)
            return
        if k < 0.88:
            c = self.short(lambda: f"if ({self.cond(2)})")
            if c:
                self.emit(ind, c)
                self.emit(ind + 1, "goto done;")
            return
        if k < 0.91:
            return self.show(ind)
        if k < 0.94:
            c = self.short(lambda: f"if ({self.cond(2)}) return {self.expr(2)};")
            if c:
                self.emit(ind, c)
            return
        if k < 0.97:
            # AX after a store as an #asm block reads it: the pass must keep it. The value
            # is one mivo computes in AX (an addition to a variable): a constant is stored
            # straight, and AX would keep what it held before, maybe the address of a
            # function, which -O moves
            v = self.scalar(writable=True)
            s = self.short(lambda: f"{v} = {self.scalar()} + ({self.expr(2)});")
            if s:
                self.emit(ind, s)
                self.lines += ["#asm", " MOV _gx,AX", "#endasm"]
            return
        return self.assign(ind)

    def loop(self, ind, budget):
        r = self.r
        free = [v for v in ("i", "j") if v not in self.loopvars]
        v = free[0]
        n = r.randint(0, 6)
        kind = r.choice(["for", "for", "while", "do"])
        if kind == "for":
            start, cmp, step = r.choice([(0, f"{v} < {n}", "++"), (0, f"{v} <= {n - 1}", "++"),
                                         (n, f"{v} > 0", "--"), (n, f"{v} >= 1", "--")])
            self.emit(ind, f"for ({v} = {start}; {cmp}; {v}{step}) {{")
            self.loopvars.append(v)
            self.depth_loop += 1
            self.block(ind + 1, budget - 1)
        elif kind == "while":
            self.emit(ind, f"{v} = 0;")
            self.emit(ind, f"while ({v} < {n}) {{")
            self.emit(ind + 1, f"{v}++;")
            self.loopvars.append(v)
            self.depth_loop += 1
            self.block(ind + 1, budget - 1)
        else:
            self.emit(ind, f"{v} = 0;")
            self.emit(ind, "do {")
            self.emit(ind + 1, f"{v}++;")
            self.loopvars.append(v)
            self.depth_loop += 1
            self.block(ind + 1, budget - 1)
        self.depth_loop -= 1
        self.loopvars.pop()
        self.emit(ind, "}" if kind != "do" else f"}} while ({v} < {n});")

    def switch(self, ind, budget):
        r = self.r
        kind = r.random()
        if kind < 0.5:  # dense
            base = r.choice([0, 0, 1, -3, 10, 100, -200])
            values = list(range(base, base + r.randint(3, 12)))
            sel = f"({self.expr(2)}) & 15" if r.random() < 0.5 else self.expr(2)
            if base and r.random() < 0.5:
                sel = f"(({self.expr(1)}) & 15) + {base}"
        else:  # sparse
            values = sorted(set(r.choice([r.randint(-40, 40), int(r.choice(EDGE[:22]), 0),
                                          r.randint(-32768, 32767)])
                                for _ in range(r.randint(2, 8))))
            sel = self.expr(2)
        sel = self.short(lambda: sel) or self.scalar()
        self.emit(ind, f"switch ({sel}) {{")
        self.in_switch += 1
        for val in values:
            self.emit(ind, f"case {val}:")
            for _ in range(r.randint(0, 2)):
                self.assign(ind + 1)
            if r.random() < 0.75:
                self.emit(ind + 1, "break;")
        if r.random() < 0.7:
            self.emit(ind, "default:")
            self.assign(ind + 1)
        self.in_switch -= 1
        self.emit(ind, "}")

    # --- functions and the program -----------------------------------------------------

    def function(self, f):
        r = self.r
        self.func = f
        self.fp = None  # set below, after the locals
        self.calls_left = 3
        params = [Var(f"p{n}", k) for n, k in enumerate(f.kinds)]
        locs = [Var("a", "int"), Var("b", "int"), Var("u", "unsigned"), Var("c", "char"),
                Var("uc", "uchar"), Var("s", "int")]
        larr = [Var("la", "int", 8), Var("lc", "char", 8)]
        ptrs = [Var("q", "pint"), Var("cp", "pchar")]
        names = {"int": "int", "unsigned": "unsigned", "char": "char", "uchar": "unsigned char"}
        self.lines.append(f"{f.name}({', '.join(p.name for p in params)})")
        for p in params:
            if p.kind == "pint":
                self.lines.append(f"int *{p.name};")
            else:
                self.lines.append(f"{names[p.kind]} {p.name};")
        self.lines.append("{")
        self.emit(1, "int a, b, s, i, j;")
        self.emit(1, "unsigned u;")
        self.emit(1, "char c;")
        self.emit(1, "unsigned char uc;")
        self.emit(1, "int la[8];")
        self.emit(1, "char lc[8];")
        self.emit(1, "int *q;")
        self.emit(1, "char *cp;")
        self.emit(1, "int (*fp)();")
        if r.random() < 0.3:
            # the count of arguments in CL, read by #asm first thing: the caller's MOV CL,n
            # must stay
            self.lines += ["#asm", " MOV BYTE PTR _gn,CL", "#endasm"]
        scalar_params = [p for p in params if p.kind != "pint"]
        self.scalars = self.globals + scalar_params + locs
        self.arrays = self.garrays + larr
        self.pointers = []
        self.loopvars = []
        # every local assigned before it is read: the arrays first, then the scalars from
        # what is already set
        self.emit(1, "for (i = 0; i < 8; i++) {")
        self.emit(2, f"la[i] = {self.const()} + i * {r.randint(-9, 9)};")
        self.emit(2, f"lc[i] = {self.const()} - i;")
        self.emit(1, "}")
        self.scalars = self.globals + scalar_params
        self.arrays = self.garrays + larr
        for v in locs:
            self.emit(1, f"{v.name} = {self.short(lambda: self.expr(2)) or self.const()};")
            self.scalars.append(v)
        pparams = [p for p in params if p.kind == "pint"]
        self.emit(1, f"q = {r.choice(['la', 'ga', 'gb'])} + {r.randint(0, 4)};")
        self.emit(1, f"cp = {r.choice(['lc', 'gs', 'gt'])} + {r.randint(0, 4)};")
        # fp: the variable-count function, rec, or the last function when it takes no pointer
        targets = [("vsum", None), ("rec", 2)]
        last = self.funcs[-1]
        if last is not f and "pint" not in last.kinds:
            targets.append((last.name, last.nparams))
        self.fp = None
        name, count = r.choice(targets)
        self.emit(1, f"fp = {name};")
        if name == "rec":
            count = None  # rec's first argument must stay small: called as rec below
            name = "vsum"
            self.lines[-1] = "  fp = vsum;"
        self.fp = (name, count)
        self.pointers = ptrs + pparams
        self.block(1, 5)
        self.lines.append("done:")
        self.show(1)
        ret = self.short(lambda: f"return {self.expr(3)};") or "return a;"
        self.emit(1, ret)
        self.lines.append("}")
        self.lines.append("")

    def program(self):
        r = self.r
        out = self.lines
        out.append(f"/* generated by progen.py */")
        out.append("int g0 = %d, g1, g2 = %d;" % (r.randint(-999, 999), r.randint(-999, 999)))
        out.append("unsigned gu = %d, gv;" % r.randint(0, 65535))
        out.append("char gc = %d;" % r.randint(-128, 127))
        out.append("unsigned char guc = %d;" % r.randint(0, 255))
        out.append("int gx;")
        out.append("char gbuf[48];")
        out.append("char gn;")
        out.append("int ga[8] = {%s};" % ", ".join(str(r.randint(-500, 500)) for _ in range(8)))
        out.append("unsigned gb[8];")
        out.append("char gs[16] = \"%s\";" % "".join(r.choice("abcdefgh") for _ in range(r.randint(0, 7))))
        out.append("unsigned char gt[8] = {%s};" % ", ".join(str(r.randint(0, 255)) for _ in range(8)))
        out.append("")
        # vsum: a variable count of arguments through MIVOARGC
        out += ["vsum(last)", "int last;", "{", "  int n, t, *ap;", "  n = MIVOARGC();",
                "  ap = &last + n - 1;", "  t = n * 1000;", "  while (n-- > 0) {",
                "    t = t * 3 + *ap;", "    ap--;", "  }", "  return t;", "}", ""]
        # cmpw: qsort's comparison of two words
        out += ["cmpw(x, y)", "int *x, *y;", "{", "  return (*x > *y) - (*x < *y);", "}", ""]
        # rec: bounded recursion (depth <= 7)
        out += ["rec(n, x)", "int n, x;", "{", "  if (n <= 0)", "    return x;",
                "  return rec(n - 1, x * 5 + n) - (x >> 3);", "}", ""]
        nf = r.randint(3, 6)
        self.funcs = [Func(i + 1, [r.choice(["int", "int", "unsigned", "char", "uchar", "pint"])
                                   for _ in range(r.randint(0, 4))]) for i in range(nf)]
        for f in reversed(self.funcs):
            self.function(f)
        # main: calls each function, prints the globals, returns a status
        main = Func(0, [])
        self.func = main
        self.fp = None
        self.scalars = list(self.globals)
        self.arrays = list(self.garrays)
        self.pointers = []
        self.loopvars = []
        out += ["main()", "{", "  int i, t;", "  t = 0;", "  for (i = 0; i < 8; i++)",
                "    gb[i] = ga[i] * 7 + i;"]
        self.scalars.append(Var("t", "int"))
        for f in self.funcs:
            self.calls_left = 1
            line = self.short(lambda: f"  t = t * 31 + {f.name}({self.arguments(f, 2)});")
            if not line:
                self.calls_left = 0
                line = f"  t = t * 31 + {f.name}({self.arguments(f, 0)});"
            out.append(line)
            out.append(f"  printf(\"{f.name} %d %d %d %d %u %u %d %u\\n\", t, g0, g1, g2, gu, gv, gc, guc);")
            out.append("  printf(\"%d %d\\n\", gx, gn);")
        out += ["  for (i = 0; i < 8; i++)",
                "    printf(\"%d %u %d %u \", ga[i], gb[i], gs[i], gt[i]);",
                "  printf(\"\\n%s %d [%s]\\n\", gs, t, gbuf);",
                "  exit(t & 127);", "}", ""]
        # main's functions are defined after it: mivo needs no declaration
        return "\n".join(out)


def program(seed):
    """The text of the program of seed."""
    return Gen(seed).program()


if __name__ == "__main__":
    import sys
    sys.stdout.write(program(int(sys.argv[1]) if len(sys.argv) > 1 else 1))
